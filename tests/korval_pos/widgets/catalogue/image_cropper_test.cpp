// The image cropper writes a new "<id>.png" of the frame's pixels into the pictures
// folder and answers with the bare name; a failed write keeps it open. Only a bare
// name of that folder is ever opened as a record's picture.
#include "../../screens/catalogue/products_shop.h"

#include "korval_pos/widgets/catalogue/image_cropper.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/catalogue/item_form.h"
#include "korval_pos/widgets/item_picture.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

namespace korval::test {
namespace {

// Crops one prepared photo through the dialog in a window and compares the answer with what lies
// on disk. SetUp signs in the manager and saves a 400 by 300 JPEG; open() puts a cropper on it
// into the modal host, whose callback stores the answer in result. An empty result therefore means
// that the dialog has not answered yet, and the tests wait on that. The last test leaves the
// dialog out and asks pictureFile, loadPicture and the item form which names they accept.
class ImageCropperTest : public ProductsShop {
protected:
    void SetUp() override
    {
        ProductsShop::SetUp();
        openWindow(QStringLiteral("/device-mode"));
        app().setUser(manager);
        source = m_dir.filePath(QStringLiteral("photo.jpg"));
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        ASSERT_TRUE(photo.save(source, "JPG"));
    }
    ImageCropper* open()
    {
        // Emptied before the dialog opens, so that a later wait for has_value() cannot be
        // satisfied by the answer of the cropper before it.
        result.reset();
        auto* cropper = new ImageCropper(source);
        window().context().modals.open(cropper, [this](const QVariant& r) { result = r; });
        return cropper;
    }

    QString source;
    // Empty on two levels: no value means no answer yet, while a value holding an invalid QVariant
    // means closed without a picture.
    std::optional<QVariant> result;
};

TEST_F(ImageCropperTest, WritesTheFramesPixelsAsANewPngAndAnswersWithItsBareName)
{
    struct Case {
        // In fractions of the picture, not pixels: 0.5 by 0.5 of 400 by 300 is cut out as 200 by
        // 150.
        std::optional<QRectF> frame;  // none: as it opens
        // For the frame as it opens, 80 % of the shorter side is 0.8 * 300 = 240, used for both
        // sides.
        QSize size;
    };
    // Opened: the middle 80 % made square on the shorter side.
    const Case cases[] = {{std::nullopt, {240, 240}}, {QRectF(0.25, 0.2, 0.5, 0.5), {200, 150}}};
    QStringList names;
    for (const Case& c : cases) {
        ImageCropper* cropper = open();
        if (c.frame) cropper->setFrame(*c.frame);
        QTest::mouseClick(cropper->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 2000));
        const QString name = result->toString();
        // Hex digits and the ending leave no room for a slash or dots that would lead to another
        // folder.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]+\\.png$")).match(name).hasMatch()) << ss(name);
        const QString path = pictureFile(name);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(QFileInfo(path).dir().dirName(), QStringLiteral("images"));
        EXPECT_EQ(QImage(path).size(), c.size);
        names.append(name);
    }
    EXPECT_NE(names[0], names[1]);  // the same picture twice gives two files

    // A drag at the frame moves it and keeps it square.
    ImageCropper* cropper = open();
    QWidget* area = cropper->findChild<QWidget*>(QStringLiteral("cropArea"));
    ASSERT_TRUE(area);
    ASSERT_TRUE(QTest::qWaitFor([&] { return area->isVisible() && area->width() > 400; }, 2000));
    // The wait above matters here: the centre and the 30 pixel drag mean something only once the
    // area is laid out. The opened frame lies in the middle, so a press at the centre lands inside
    // it.
    const QRectF before = cropper->frame();
    const QPoint centre = area->rect().center();
    QTest::mousePress(area, Qt::LeftButton, {}, centre);
    QTest::mouseMove(area, centre + QPoint(-30, 0));
    QTest::mouseRelease(area, Qt::LeftButton, {}, centre + QPoint(-30, 0));
    EXPECT_LT(cropper->frame().left(), before.left());
    // The two sides are fractions of different lengths, so they are compared in pixels: as opened,
    // 0.6 * 400 and 0.8 * 300 are both 240.
    EXPECT_NEAR(cropper->frame().width() * 400, cropper->frame().height() * 300, 1e-6);
    QTest::mouseClick(cropper->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 2000));
    // Cancel does answer, but with an invalid value instead of a name.
    EXPECT_FALSE(result->isValid());
}

TEST_F(ImageCropperTest, AFailedWriteSaysSoAndStaysOpen)
{
    ImageCropper* cropper = open();
    const QString notAFolder = m_dir.filePath(QStringLiteral("plain-file"));
    // Opening it for writing creates a plain file. No file can be created below a path that is not
    // a folder, so the cropper's write has to fail.
    QFile(notAFolder).open(QIODevice::WriteOnly);
    cropper->setFolderForTest(notAFolder);
    const int before = QDir(imagesDir()).entryList(QDir::Files).size();
    QTest::mouseClick(cropper->saveButton(), Qt::LeftButton);
    // Nothing is expected to arrive, so there is no condition to wait for; the short wait gives a
    // wrong answer time to show up.
    QTest::qWait(20);
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(window().context().modals.topCard(), cropper);
    EXPECT_TRUE(messages().contains(QStringLiteral("Error saving data")));
    EXPECT_TRUE(cropper->saveButton()->isEnabled());
    EXPECT_TRUE(cropper->cancelButton()->isEnabled());
    EXPECT_TRUE(cropper->closeButton()->isEnabled());
    // Compared with the count from before the click, so a picture written to the usual folder
    // instead would be noticed.
    EXPECT_EQ(QDir(imagesDir()).entryList(QDir::Files).size(), before);
}

TEST_F(ImageCropperTest, OnlyABareNameOfThePicturesFolderIsOpened)
{
    QImage tile(20, 20, QImage::Format_RGB32);
    tile.fill(Qt::red);
    // QImage::save creates no folders, so the pictures folder has to exist before the tile is
    // saved there.
    ASSERT_TRUE(QDir().mkpath(imagesDir()));
    ASSERT_TRUE(tile.save(QDir(imagesDir()).filePath(QStringLiteral("x.png"))));
    ASSERT_TRUE(tile.save(m_dir.filePath(QStringLiteral("x.png"))));
    // A real picture lies at this path, so its refusal below comes from the name and not from a
    // missing file.
    const QString outside = m_dir.filePath(QStringLiteral("x.png"));
    // A link inside the folder that leads out of it.
    ASSERT_TRUE(QFile::link(outside, QDir(imagesDir()).filePath(QStringLiteral("out.png"))));
    struct Case {
        QString name;
        bool opened;
    };
    const Case cases[] = {{QStringLiteral("x.png"), true},        {QStringLiteral("../x.png"), false},
                          {outside, false},                         {QStringLiteral("images/x.png"), false},
                          {QStringLiteral("..\\x.png"), false},    {QStringLiteral("missing.png"), false},
                          {QStringLiteral("out.png"), false},      {QString(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ss(c.name));
        // Both ways in are held to the same table: the lookup of the path and the loading of the
        // pixels.
        EXPECT_EQ(!pictureFile(c.name).isEmpty(), c.opened);
        EXPECT_EQ(!loadPicture(c.name, QSize(40, 40), true).isNull(), c.opened);
    }
    // The item form shows the placeholder tile for a name that is not bare.
    const Item stored = addGoods(QStringLiteral("شاي"), std::nullopt, drinks, {unitOf(piece, QString(), 1, 5)});
    db().execute(QStringLiteral("UPDATE items SET image = '../x.png' WHERE id = ?"), {jText(*stored.id)});
    auto* form = new ItemForm(app(), ItemFormStores::of(storesOf(service())), stored);
    window().context().modals.open(form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isLoading(); }, 2000));
    EXPECT_TRUE(form->imageTile()->icon().isNull());
    form->setImage(QStringLiteral("x.png"));
    // The same tile does show an icon for a good name, which gives the null icon checked before it
    // its meaning.
    EXPECT_FALSE(form->imageTile()->icon().isNull());
}

}  // namespace
}  // namespace korval::test
