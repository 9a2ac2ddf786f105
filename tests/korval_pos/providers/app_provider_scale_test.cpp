// The scale devices kept by the app state and the push of the scale file after scale
// units change, over a real database and settings store.
#include "../services/catalogue_seed.h"
#include "../services/service_fixture.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/catalogue/item_catalogue_writer.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/secure_storage.h"
#include "korval_shared/utils/local_shared.h"
#include "korval_shared/utils/log.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <stdexcept>

namespace korval::test {
namespace {

// Records what would be sent to the scales.
class RecordingTransfer : public ScaleTransfer {
public:
    // Adds one entry for a build, such as "Shop|A/00042,B/00007", with the records in the order
    // received. The tests compare the text and also count the entries to see how often a build
    // took place.
    QByteArray buildTmsBytes(const std::vector<ScaleUnitRecord>& records, const QString& shopName) override
    {
        // Thrown before anything is recorded, so a failed build leaves the list as it was.
        if (fail) throw std::runtime_error("scale unreachable");
        QStringList lines;
        // A record without a code ends in a bare slash, so it would still be visible in the entry.
        for (const ScaleUnitRecord& r : records) lines.append(r.itemName + QLatin1Char('/') + r.unit.pluCode.value_or(QString()));
        built.append(shopName + QLatin1Char('|') + lines.join(QLatin1Char(',')));
        return built.back().toUtf8();
    }
    // Calls back before it returns, with a success for each enabled device. pushNow depends on
    // this, as it reads the results without waiting. The bytes are not looked at, since the build
    // has already recorded the content.
    void pushToAll(const std::vector<ScaleDevice>& devices, const QByteArray&, ScalePushDone done) override
    {
        std::vector<ScalePushResult> results;
        for (const ScaleDevice& d : devices)
            if (d.enabled) results.push_back(ScalePushResult{.device = d, .success = true, .port = d.port});
        // Calling an empty std::function throws, so a push without a callback must not reach the
        // call.
        if (done) done(results);
    }
    QStringList built;
    bool fail = false;
};

class AppProviderScaleTest : public ServiceFixture {
protected:
    // The base fixture and its device must be ready first, because restart() hands the opened
    // service to the new provider.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openServiceWithDevice();
        settings = std::make_unique<LocalShared>(m_dir.filePath(QStringLiteral("store.tw")));
        settings->load();
        restart();
    }
    // Stands for a new start of the application: a fresh provider over the same service, settings
    // and secure storage, so whatever it still knows must have been stored. The settings object
    // itself is kept and not loaded again from its file. The transfer is new too, so its entries
    // and its fail flag start over.
    void restart()
    {
        app = std::make_unique<AppProvider>();
        app->init(service(), *settings, &secure);
        transfer = std::make_shared<RecordingTransfer>();
        app->setScaleTransfer(transfer);
    }
    // The address doubles as the nickname, so checking the address is enough to tell devices
    // apart. Without a password argument the field stays unset.
    ScaleDevice scale(const char* ip, bool enabled, std::optional<QString> password = std::nullopt)
    {
        return ScaleDevice{.nickname = QString::fromLatin1(ip), .ip = QString::fromLatin1(ip), .port = 21,
                           .enabled = enabled, .username = QStringLiteral("op"), .password = password};
    }
    // A stored item with one unit; the unit weighed with the PLU code when one is given.
    ItemUnit storedUnit(const QString& name, const std::optional<QString>& plu, const QString& type = QStringLiteral("item"))
    {
        ItemUnit unit{.name = QStringLiteral("كيلو"), .qty = 1, .price = 10};
        // An empty code still makes a scale unit, while nullopt leaves an ordinary one. The push
        // test needs both cases.
        if (plu) {
            unit.isScaleItem = true;
            unit.pluCode = *plu;
        }
        // Returns the unit from the seeded item and not the local one, since saved() needs the
        // unit's id and its item's id, which are not filled in above.
        return seedItem(db(), Item{.name = name, .type = type, .units = {unit}}).units.front();
    }
    // The unit saved as the item form saves its item.
    bool saved(const ItemUnit& unit)
    {
        // Read again on each save, so the item and its quantity are the stored ones. Stock and
        // opened stock both take that quantity, which leaves the unit as the difference. The item
        // must exist, as the result is dereferenced at once.
        const Item item = *service().itemHelper->findItemById(unit.item);
        return service().itemWriter().save(stocker, ItemSave{.item = item,
                                                            .units = {unit},
                                                            .primaryUnitId = *unit.id,
                                                            .stock = item.qty,
                                                            .openedStock = item.qty}).has_value();
    }

    // The push's results, as the caller is given them.
    std::vector<ScalePushResult> pushNow()
    {
        // The optional tells a callback that never ran from one that ran with no results. The
        // lambda writes to this local variable, so the callback has to run before
        // pushScaleDataToDevices returns; the expectation below checks that it did.
        std::optional<std::vector<ScalePushResult>> results;
        app->pushScaleDataToDevices([&](std::vector<ScalePushResult> r) { results = std::move(r); });
        EXPECT_TRUE(results.has_value());
        return results.value_or(std::vector<ScalePushResult>{});
    }

    // Holds settingsManage and no other role, so the device and switch writes show that this role
    // is enough. Item saves go through stocker instead.
    const User manager{.id = QStringLiteral("u-set"), .roles = {QStringLiteral("settingsManage")}};
    // Declared before app, which receives its address. Members are destroyed in reverse order, so
    // the provider goes before the storage and settings it was given.
    MemorySecureStorage secure;
    std::unique_ptr<LocalShared> settings;
    std::unique_ptr<AppProvider> app;
    // Shared with the provider, so the test can read the entries and set the fail flag while the
    // provider uses the same object.
    std::shared_ptr<RecordingTransfer> transfer;
};

TEST_F(AppProviderScaleTest, DevicesAreKeptInOrderWithPasswordsOutOfTheSettings)
{
    QSignalSpy changed(app.get(), &AppProvider::changed);
    ASSERT_TRUE(app->addScaleDevice(manager, scale("10.0.0.1", true, QStringLiteral("s3cret"))));
    ASSERT_TRUE(app->addScaleDevice(manager, scale("10.0.0.2", false)));
    // Index 1 is the second device, so the update has to replace it in place and leave the first
    // alone.
    ASSERT_TRUE(app->updateScaleDevice(manager, 1, scale("10.0.0.3", true)));
    // Out of range: nothing changes and nobody hears of it.
    EXPECT_EQ(app->updateScaleDevice(manager, 2, scale("10.0.0.9", true)).refusal().code, RefusalCode::RecordMissing);
    // With two devices the valid indexes are 0 and 1; -1 and 2 lie just outside on either side.
    EXPECT_FALSE(app->removeScaleDevice(manager, -1));
    EXPECT_FALSE(app->removeScaleDevice(manager, 2));
    // Two adds and one update. This is read before restart(), which destroys the provider the spy
    // watches.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_FALSE(settings->getString(QStringLiteral("scaleDevices"))->contains(QStringLiteral("s3cret")));

    restart();
    const auto devices = app->scaleDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].ip, QStringLiteral("10.0.0.1"));
    // The settings text was just shown not to hold this password, so the new provider has to have
    // fetched it from the secure storage.
    EXPECT_EQ(devices[0].password, QStringLiteral("s3cret"));
    EXPECT_EQ(devices[1].ip, QStringLiteral("10.0.0.3"));

    ASSERT_TRUE(app->removeScaleDevice(manager, 0));
    restart();
    ASSERT_EQ(app->scaleDevices().size(), 1u);
    EXPECT_TRUE(secure.values().isEmpty());  // the removed device's password went with it
}

TEST_F(AppProviderScaleTest, ScaleUnitChangesPushOnceAfterTheyPause)
{
    ASSERT_TRUE(app->addScaleDevice(manager, scale("10.0.0.1", true)));
    // Longer than one 100 ms wait below and shorter than two. If the second save did not start the
    // wait anew, the push would come 150 ms after the first save and the list would not be empty
    // at 200 ms.
    app->setScalePushDelayMs(150);
    ItemUnit cheese = storedUnit(QStringLiteral("جبن"), QStringLiteral("00042"));

    // Switched off: a change starts no wait.
    cheese.price = 11;
    ASSERT_TRUE(saved(cheese));
    EXPECT_FALSE(app->isScalePushPending());

    ASSERT_TRUE(app->setScaleAutoSyncOnPrice(manager, true));
    cheese.price = 12;
    ASSERT_TRUE(saved(cheese));
    QTest::qWait(100);
    cheese.price = 13;
    ASSERT_TRUE(saved(cheese));
    QTest::qWait(100);  // 200 ms after the first change, 100 after the second
    EXPECT_TRUE(transfer->built.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !transfer->built.isEmpty(); }, 2000));
    // Longer than the push delay, so a second push still waiting would show up as another entry.
    QTest::qWait(200);
    // One entry for two saves. The recorded text carries no price, so the number of entries is
    // what shows that the changes were joined.
    EXPECT_EQ(transfer->built, QStringList{sampleDevice().shopName + QStringLiteral("|جبن/00042")});

    // A write that rolls back changed nothing on the scales.
    {
        // Nothing commits tx, so it rolls back at the closing brace. The pending flag is read
        // after that brace, when the outcome of the write is settled.
        SqliteDatabase::Transaction tx(db());
        cheese.price = 14;
        ASSERT_TRUE(saved(cheese));
    }
    EXPECT_FALSE(app->isScalePushPending());
}

TEST_F(AppProviderScaleTest, EachAutoPushSwitchFollowsItsOwnChanges)
{
    ASSERT_TRUE(app->addScaleDevice(manager, scale("10.0.0.1", true)));
    // Short, so the wait at the end of each step is brief. The test handles no events between a
    // change and the reading of the pending flag.
    app->setScalePushDelayMs(5);
    ItemCatalogueWriter& writer = service().itemWriter();
    const ItemUnit plain = storedUnit(QStringLiteral("زيت"), std::nullopt);
    const ItemUnit other = storedUnit(QStringLiteral("أرز"), std::nullopt);
    // Carried through the steps, so each one starts from the unit the step before it left.
    ItemUnit unit = plain;
    using Change = std::function<bool(ItemUnit&)>;
    // Turns a change of fields into a step that saves the unit and tells whether the save was
    // accepted. The inner lambda copies change, because it outlives the call to edit.
    const auto edit = [&](std::function<void(ItemUnit&)> change) -> Change {
        return [&writer, this, change](ItemUnit& u) {
            change(u);
            const Outcome<ItemUnit> saved = writer.saveScaleUnit(stocker, u);
            // Takes over the stored form, so the next step differs from the database by its own
            // change alone.
            if (saved) u = *saved;
            return saved.has_value();
        };
    };
    // The order matters: the unit must be on the scales before its price can cause a push, and
    // "switched off" must come before the price change of a unit off the scales. Prices differ at
    // each price step (20, 21, 22, 30), so each is a real change. "added" uses the other unit,
    // which no earlier step touched.
    const struct {
        const char* what;
        bool all;
        bool price;
        Change change;
        // Whether a push should be waiting directly after the change.
        bool pushes;
    } steps[] = {
        {"switched on, price switch only", false, true, edit([](ItemUnit& u) { u.isScaleItem = true; }), false},
        {"code, price switch only", false, true, edit([](ItemUnit& u) { u.pluCode = QStringLiteral("9"); }), false},
        {"scale unit, price switch only", false, true, edit([](ItemUnit& u) { u.scaleUnit = QStringLiteral("g"); }), false},
        {"price, price switch only", false, true, edit([](ItemUnit& u) { u.price = 20; }), true},
        {"price, both off", false, false, edit([](ItemUnit& u) { u.price = 21; }), false},
        {"code", true, false, edit([](ItemUnit& u) { u.pluCode = QStringLiteral("10"); }), true},
        {"scale unit", true, false, edit([](ItemUnit& u) { u.scaleUnit = QStringLiteral("piece"); }), true},
        {"price", true, false, edit([](ItemUnit& u) { u.price = 22; }), true},
        {"saved unchanged", true, true, edit([](ItemUnit&) {}), false},
        {"switched off", true, false, edit([](ItemUnit& u) { u.isScaleItem = false; }), true},
        {"a unit off the scales changes its price", true, true, edit([](ItemUnit& u) { u.price = 30; }), false},
        {"added", true, false,
         [&](ItemUnit&) { return writer.addScaleUnits(stocker, {other}).has_value(); }, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        // Both switches are set in each step, so none inherits a setting from the one before.
        ASSERT_TRUE(app->setScaleAutoSyncEnabled(manager, s.all));
        ASSERT_TRUE(app->setScaleAutoSyncOnPrice(manager, s.price));
        ASSERT_TRUE(s.change(unit));
        EXPECT_EQ(app->isScalePushPending(), s.pushes);
        // Lets a waiting push finish; otherwise the next step could read it as its own.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app->isScalePushPending(); }, 2000));
    }
}

TEST_F(AppProviderScaleTest, PushSendsOnlyScaleUnitsOfItemsToEnabledDevices)
{
    storedUnit(QStringLiteral("زيت"), std::nullopt);                      // not weighed
    // Has a code like a sendable unit, so its type is what must keep it out.
    storedUnit(QStringLiteral("خدمة"), QStringLiteral("7"), QStringLiteral("service"));
    storedUnit(QStringLiteral("بلا رمز"), QString());                     // weighed, no PLU code

    ASSERT_TRUE(app->addScaleDevice(manager, scale("10.0.0.1", false)));
    EXPECT_TRUE(pushNow().empty());  // no enabled device
    ASSERT_TRUE(app->addScaleDevice(manager, scale("10.0.0.2", true)));
    EXPECT_TRUE(pushNow().empty());  // no scale unit to send
    // Neither call got as far as building the file, so an empty result here is not a build that
    // was thrown away.
    EXPECT_TRUE(transfer->built.isEmpty());

    storedUnit(QStringLiteral("لحم"), QStringLiteral("00007"));
    const auto results = pushNow();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].device.ip, QStringLiteral("10.0.0.2"));
    // Takes the part after the shop name. The whole list is the one new unit, so the three units
    // stored at the start were left out.
    EXPECT_EQ(transfer->built.back().section(QLatin1Char('|'), 1), QStringLiteral("لحم/00007"));

    LogCapture log;
    // The exception from the build must not reach the caller: the callback still runs, with no
    // results, and the reason goes to the log as a single line.
    transfer->fail = true;
    EXPECT_TRUE(pushNow().empty());
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[AppProvider] scale push failed: scale unreachable")});
}

TEST_F(AppProviderScaleTest, RefusedDeviceWritesStoreNothing)
{
    ASSERT_TRUE(app->addScaleDevice(manager, scale("10.0.0.1", true, QStringLiteral("kept"))));
    // Taken after one device with a password is stored, so a lost or overwritten entry would show
    // as well as an added one.
    const QString storedBefore = *settings->getString(QStringLiteral("scaleDevices"));
    const auto secretsBefore = secure.values();
    // Holds two other roles, so the refusals are for lacking settingsManage and not for having no
    // role at all.
    const User cashier{.id = QStringLiteral("u-c"), .roles = {QStringLiteral("sell"), QStringLiteral("inventoryManage")}};
    ScaleDevice broken = scale("10.0.0.2", true, QStringLiteral("pw\r\nDELE PLU.TXT"));
    ScaleDevice brokenUser = scale("10.0.0.3", true);
    brokenUser.username = QStringLiteral("op\tx");

    struct Case {
        const char* name;
        // A function and not a finished result, so each write runs inside the loop, under its own
        // trace and after the spy is in place.
        std::function<Outcome<Done>()> write;
        Refusal refusal;
    };
    const std::vector<Case> cases{
        {"add without the role", [&] { return app->addScaleDevice(cashier, scale("10.0.0.9", true)); },
         Refusal{RefusalCode::MissingRole, {QStringLiteral("settingsManage")}}},
        {"remove without the role", [&] { return app->removeScaleDevice(cashier, 0); },
         Refusal{RefusalCode::MissingRole, {QStringLiteral("settingsManage")}}},
        {"switch without the role", [&] { return app->setScaleAutoSyncEnabled(cashier, true); },
         Refusal{RefusalCode::MissingRole, {QStringLiteral("settingsManage")}}},
        {"line break in the password", [&] { return app->addScaleDevice(manager, broken); },
         Refusal{RefusalCode::ScaleLoginHasLineBreak}},
        {"tab in the user name", [&] { return app->updateScaleDevice(manager, 0, brokenUser); },
         Refusal{RefusalCode::ScaleLoginHasLineBreak}},
    };
    QSignalSpy changed(app.get(), &AppProvider::changed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome<Done> outcome = c.write();
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.refusal(), c.refusal);
    }

    // Secure storage that will not keep a new password: the list stays as it was.
    secure.setRefuseWrites(true);
    // The role and the login are acceptable here, which leaves the secure storage as the reason
    // for the refusal.
    const Outcome<Done> unkept = app->addScaleDevice(manager, scale("10.0.0.4", true, QStringLiteral("new")));
    ASSERT_FALSE(unkept);
    EXPECT_EQ(unkept.refusal().code, RefusalCode::SaveFailed);

    // Covers the five cases and the unkept password: none of the six attempts may announce a
    // change.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(app->scaleAutoSyncEnabled());
    EXPECT_EQ(*settings->getString(QStringLiteral("scaleDevices")), storedBefore);
    EXPECT_EQ(secure.values(), secretsBefore);
    ASSERT_EQ(app->scaleDevices().size(), 1u);
    EXPECT_EQ(app->scaleDevices()[0].password, QStringLiteral("kept"));
}

}  // namespace
}  // namespace korval::test
