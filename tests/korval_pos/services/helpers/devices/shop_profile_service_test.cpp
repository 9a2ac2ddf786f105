// The shop identity every document prints: the record saved whole with its new logo, or
// nothing at all; a logo file is only ever read or removed inside the shop's folder.
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/devices/shop_profile_service.h"
#include "korval_pos/services/helpers/value_cases.h"
#include "korval_pos/services/service_fixture.h"
#include "korval_shared/utils/app_paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>

namespace korval::test {
namespace {

// Saves shop profiles through ShopProfileService against a fixture database and a real folder, and
// checks the device row and the logo files together after each save. A test usually takes the
// stored record as an edit, changes a few fields, adds a picture made in memory and calls save.
// Success must leave the new values and a single logo.png; a refusal must leave both row and
// folder as they were. Raw SQL sets up states for save to meet, such as a foreign logo path, a
// failing update or a missing record.
QByteArray pictureBytes(const char* format, QColor colour = Qt::red, QSize size = QSize(40, 20))
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so the fill is what makes the picture the same on
    // each run.
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

class ShopProfileServiceTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // Needs the base set-up first, and supplies the device record that the tests dereference
        // without a check.
        openServiceWithDevice();
    }
    DeviceHelper& devices() { return *service().deviceHelper; }
    // Built anew for each call, so nothing passes from one save to the next except through the
    // database and the folder.
    ShopProfileService profile() { return ShopProfileService(devices(), ShopLogoStore(appSupportDir())); }
    // What the page sends for the stored record, unchanged.
    ShopProfileEdit unchanged()
    {
        const Device d = *devices().getDevice();
        return {.companyName = d.companyName,
                .shopName = d.shopName,
                .shopNameEn = d.shopNameEn.value_or(QString()),
                .address = d.address.value_or(QStringLiteral("Main street")),
                .taxPerc = d.taxPerc,
                .contacts = d.contacts};
    }
    void setLogo(const QString& logo)
    {
        // Goes round the service, which itself stores the bare name logo.png, so that a record can
        // name any path.
        db().execute(QStringLiteral("UPDATE device SET logo = ?"), {jText(logo)});
    }
    QStringList supportFiles() const
    {
        // Matches by the start of the name, so a leftover file such as logo.png.tmp would appear
        // as an extra entry, while x.png and folders do not.
        return QDir(appSupportDir()).entryList({QStringLiteral("logo*")}, QDir::Files, QDir::Name);
    }

    const User manager = actingUser(QStringLiteral("u-m"), QStringLiteral("Manager"), {QStringLiteral("settingsManage")});
};

TEST_F(ShopProfileServiceTest, SavesTheRecordWholeWithTheNewLogoAsPng)
{
    const Device before = *devices().getDevice();
    ShopProfileEdit edit = unchanged();
    // The padding shows that names are trimmed on saving. A required field made only of spaces is
    // refused, whereas the optional English name becomes absent.
    edit.companyName = QStringLiteral("  Korval Trading  ");
    edit.shopName = QStringLiteral(" متجر كورفال ");
    edit.shopNameEn = QStringLiteral("   ");
    edit.address = QStringLiteral(" 12 Nile St ");
    edit.addressEn = QString();
    edit.regNo = QStringLiteral(" 1010 ");
    edit.note = QStringLiteral("Thank you");
    edit.taxPerc = 12.34;
    edit.contacts = {QStringLiteral("0912 345 678"), QStringLiteral("shop@example.com")};
    // Goes in as JPEG and is read back below as PNG at 40 by 20, so the picture is converted
    // without being resized.
    edit.logo = pictureBytes("JPG");

    const Outcome<Device> stored = profile().save(manager, edit);
    ASSERT_TRUE(stored) << ::testing::PrintToString(stored.refusal());
    const Device read = *devices().getDevice();
    EXPECT_EQ(read.companyName, QStringLiteral("Korval Trading"));
    EXPECT_EQ(read.shopName, QStringLiteral("متجر كورفال"));
    EXPECT_EQ(read.shopNameEn, std::nullopt);  // blank: absent, not empty
    EXPECT_EQ(read.address, QStringLiteral("12 Nile St"));
    EXPECT_EQ(read.addressEn, std::nullopt);
    EXPECT_EQ(read.regNo, QStringLiteral("1010"));
    EXPECT_DOUBLE_EQ(read.taxPerc, 12.34);
    EXPECT_EQ(read.contacts, edit.contacts);
    EXPECT_EQ(read.logo, QStringLiteral("logo.png"));  // bare, in the application's folder
    // What the page does not edit stays as it was stored.
    EXPECT_EQ(read.currentSell, before.currentSell);
    EXPECT_EQ(read.currentJournalEntry, before.currentJournalEntry);
    EXPECT_EQ(read.closeEvery, before.closeEvery);
    EXPECT_EQ(read.uuid, before.uuid);

    const QImage logo(appSupportPath(QStringLiteral("logo.png")), "PNG");
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(logo.size(), QSize(40, 20));
    EXPECT_EQ(supportFiles(), QStringList{QStringLiteral("logo.png")});  // no temporary left
}

TEST_F(ShopProfileServiceTest, RefusedEditsWriteNothing)
{
    const User cashier = actingUser(QStringLiteral("u-c"), QStringLiteral("Cashier"), {QStringLiteral("sell")});
    struct Case {
        const char* name;
        std::function<void(ShopProfileEdit&)> change;
        RefusalCode code;
        User actor;
    };
    // Each case breaks one rule of an otherwise valid edit, so the code it expects has one cause.
    // NaN needs its own case because it compares false with everything: a test for "below 0 or
    // above 100" would let it through. The last case starts like a GIF but cannot be decoded, so a
    // plausible header is not enough.
    const Case cases[] = {
        {"no role", [](ShopProfileEdit&) {}, RefusalCode::MissingRole, cashier},
        {"blank company", [](ShopProfileEdit& e) { e.companyName = QStringLiteral("   "); }, RefusalCode::NameMissing, manager},
        {"blank shop", [](ShopProfileEdit& e) { e.shopName = QString(); }, RefusalCode::NameMissing, manager},
        {"blank address", [](ShopProfileEdit& e) { e.address = QStringLiteral("\n "); }, RefusalCode::NameMissing, manager},
        {"tax 150", [](ShopProfileEdit& e) { e.taxPerc = 150; }, RefusalCode::PercentOutOfRange, manager},
        {"tax NaN", [](ShopProfileEdit& e) { e.taxPerc = std::nan(""); }, RefusalCode::PercentOutOfRange, manager},
        {"comma", [](ShopProfileEdit& e) { e.contacts.append(QStringLiteral("0912,345")); }, RefusalCode::ContactHasComma, manager},
        {"not a picture", [](ShopProfileEdit& e) { e.logo = QByteArray("GIF89a but not really"); }, RefusalCode::PictureUnreadable,
         manager},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShopProfileEdit edit = unchanged();
        // Set before the change runs, so that the last case can replace it. The other cases carry
        // a good picture, which would show up in the folder if the logo were written before the
        // edit is refused.
        edit.logo = pictureBytes("PNG");
        c.change(edit);
        const auto before = digestTables(db());
        const Outcome<Device> outcome = profile().save(c.actor, edit);
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.refusal().code, c.code);
        // The folder starts without a logo here, so the unchanged tables and the empty list
        // together prove that nothing was written on either side.
        EXPECT_EQ(digestTables(db()), before);
        EXPECT_TRUE(supportFiles().isEmpty()) << supportFiles().join(QLatin1Char(' ')).toStdString();
    }
    // Without a shop record there is nothing to save into.
    ShopProfileEdit edit = unchanged();
    edit.logo = pictureBytes("PNG");
    // Has to come after unchanged(), which dereferences the record that is deleted here.
    db().execute(QStringLiteral("DELETE FROM device"));
    EXPECT_EQ(profile().save(manager, edit).refusal().code, RefusalCode::ShopRecordMissing);
    EXPECT_TRUE(supportFiles().isEmpty());
}

TEST_F(ShopProfileServiceTest, AFailedRecordSaveLeavesTheOldLogoByteForByte)
{
    // Blue PNG against the red JPEG of the edit: if the new logo had replaced the old one, even
    // for a moment without being put back, the bytes would differ.
    const QByteArray old = pictureBytes("PNG", Qt::blue);
    writeFile(appSupportPath(QStringLiteral("logo.png")), old);
    setLogo(QStringLiteral("logo.png"));
    const Device before = *devices().getDevice();
    // Makes each update of the device table fail while reads still work, so the edit passes its
    // checks and fails at the record. It must follow setLogo, which is an update itself.
    db().execute(QStringLiteral("CREATE TRIGGER refuse_device BEFORE UPDATE ON device BEGIN SELECT RAISE(ABORT, 'disk full'); END"));

    ShopProfileEdit edit = unchanged();
    edit.shopName = QStringLiteral("New name");
    edit.logo = pictureBytes("JPG");
    const Outcome<Device> outcome = profile().save(manager, edit);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.refusal().code, RefusalCode::SaveFailed);
    EXPECT_EQ(*devices().getDevice(), before);
    QFile kept(appSupportPath(QStringLiteral("logo.png")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old);
    // The old logo is alone in the folder, so the failed save left no file of its own under a logo
    // name.
    EXPECT_EQ(supportFiles(), QStringList{QStringLiteral("logo.png")});
}

// Earlier records name the logo by its full path; a record from anywhere else may name
// any path at all. Only a file straight in the folder is read or replaced.
TEST_F(ShopProfileServiceTest, OnlyAFileOfTheFolderIsReadOrRemoved)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString foreign = outside.filePath(QStringLiteral("x.png"));
    writeFile(foreign, pictureBytes("PNG"));
    writeFile(appSupportPath(QStringLiteral("logo.jpg")), pictureBytes("JPG"));
    writeFile(QDir(appSupportDir()).filePath(QStringLiteral("../x.png")), pictureBytes("PNG"));
    // The folder must exist before a file can be written into it.
    QDir(appSupportDir()).mkpath(QStringLiteral("sub"));
    writeFile(appSupportPath(QStringLiteral("sub/x.png")), pictureBytes("PNG"));
    const ShopLogoStore store(appSupportDir());

    // A file exists behind each path, so a refused read is due to the path and not to a missing
    // file. The third path leads back into the folder, as /a/b/../b/logo.jpg does, and is still
    // refused: a route through ".." does not count even when it ends at a permitted file. A bare
    // name or the full path straight into the folder is accepted.
    const struct {
        QString stored;
        bool read;
    } cases[] = {
        {foreign, false},
        {QStringLiteral("../x.png"), false},
        {appSupportDir() + QStringLiteral("/../") + QDir(appSupportDir()).dirName() + QStringLiteral("/logo.jpg"), false},
        {QStringLiteral("sub/x.png"), false},
        {appSupportPath(QStringLiteral("sub/x.png")), false},
        {QStringLiteral("logo.jpg"), true},
        {appSupportPath(QStringLiteral("logo.jpg")), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(store.read(c.stored).has_value(), c.read);
    }

    for (const QString& stored : {foreign, QStringLiteral("../x.png")}) {
        // Set again on each pass, because the save before it stored the new logo's name in the
        // record.
        setLogo(stored);
        ShopProfileEdit edit = unchanged();
        edit.logo = pictureBytes("PNG", Qt::green);
        // The save succeeds although the old logo lies outside the folder; the foreign file is
        // just left where it is.
        ASSERT_TRUE(profile().save(manager, edit));
        EXPECT_TRUE(QFile::exists(foreign));
        EXPECT_TRUE(QFile::exists(QDir(appSupportDir()).filePath(QStringLiteral("../x.png"))));
    }
    // A full path into the folder is the same file: the new logo replaces it.
    setLogo(appSupportPath(QStringLiteral("logo.jpg")));
    ShopProfileEdit edit = unchanged();
    edit.logo = pictureBytes("BMP");
    ASSERT_TRUE(profile().save(manager, edit));
    // The folder held logo.jpg and the logo.png of the saves above. The first is removed as the
    // record's old logo and the second is overwritten, which leaves one file.
    EXPECT_EQ(supportFiles(), QStringList{QStringLiteral("logo.png")});
    // Replacing the logo does not reach into subfolders.
    EXPECT_TRUE(QFile::exists(appSupportPath(QStringLiteral("sub/x.png"))));
}

}  // namespace
}  // namespace korval::test
