// Printers: at most one primary printer, and the database service's printers cache
// always the same as the table once a write has committed.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/services/helpers/devices/pos_printer_helper.h"
#include "korval_shared/utils/log.h"

#include <algorithm>
#include <functional>

namespace korval::test {
namespace {

// Builds a printer that is not stored yet and has no id. The address follows from the name, so
// "Kitchen" gets "Kitchen-queue", which the filter test relies on. The two categories are there to
// show whether a write loses them.
PosPrinter printer(const QString& name, bool primary = false)
{
    return PosPrinter{.name = name,
                      .address = name + QStringLiteral("-queue"),
                      .type = QStringLiteral("80mm"),
                      .isPrimary = primary,
                      .categories = {QStringLiteral("c1"), QStringLiteral("c2")}};
}

// Sorts a copy by id, so that comparing the table with the cache checks the records and not the
// order they came in.
std::vector<PosPrinter> byId(std::vector<PosPrinter> list)
{
    std::sort(list.begin(), list.end(), [](const PosPrinter& a, const PosPrinter& b) { return a.id < b.id; });
    return list;
}

// Checks each printer write in two places: the table, read through the helper, and the service's
// printersCache. SetUp leaves Front as the primary printer and Kitchen as a plain one, and the
// tests move the flag between them and new printers. After a write, primaries() tells who holds
// the flag and expectCacheInStep() compares both lists in full. Refused and rolled back writes
// must leave both as they were.
class PosPrinterHelperTest : public ServiceFixture {
protected:
    // Printers as an earlier run left them; the service starts with the cache filled.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        for (const auto& p : {printer(QStringLiteral("Front"), true), printer(QStringLiteral("Kitchen"))})
            db().insert(QStringLiteral("pos_printers"), p.toMap());
        // The service is opened after the rows are inserted, because the raw inserts do not go
        // through the helper and the cache has to pick them up at the start.
        openServiceWithDevice();
    }

    PosPrinterHelper& printers() { return *service().posPrinterHelper; }
    const User manager{.id = QStringLiteral("u-set"), .roles = {QStringLiteral("settingsManage")}};

    std::vector<PosPrinter> stored() { return byId(printers().getAvailablePrinters()); }

    // Returns all the names that hold the flag, not just the first, so that two primaries at once
    // would show up as a longer list and none as an empty one.
    QStringList primaries()
    {
        QStringList names;
        for (const auto& p : stored())
            if (p.isPrimary) names << p.name;
        return names;
    }

    // Gives the first printer with this name, or nothing. The tests look printers up by name
    // because the ids are not fixed in advance.
    std::optional<PosPrinter> storedNamed(const QString& name)
    {
        for (const auto& p : stored())
            if (p.name == name) return p;
        return std::nullopt;
    }

    // Compares whole records, so a cache with the right printers but an old name or flag fails
    // too.
    void expectCacheInStep() { EXPECT_EQ(byId(service().printersCache), stored()); }
};

TEST_F(PosPrinterHelperTest, TheCacheStartsWithEveryPrinter)
{
    EXPECT_EQ(service().printersCache.size(), 2u);
    expectCacheInStep();
    EXPECT_EQ(primaries(), QStringList({"Front"}));
}

TEST_F(PosPrinterHelperTest, ANewOrUpdatedPrimaryPrinterTakesTheFlagFromAllOthers)
{
    // Front held the flag until now and must lose it in the same write that stores Bar.
    const auto bar = printers().createPosPrinter(manager, printer(QStringLiteral("Bar"), true));
    ASSERT_TRUE(bar && bar->id);
    EXPECT_TRUE(bar->isPrimary);
    EXPECT_EQ(primaries(), QStringList({"Bar"}));
    expectCacheInStep();

    // Renaming the primary printer keeps it primary and leaves the others as they are.
    const auto kitchenBefore = storedNamed(QStringLiteral("Kitchen"));
    // The returned record carries the id it was saved under, which the update needs to find its
    // row.
    PosPrinter renamed = *bar;
    renamed.name = QStringLiteral("Bar 2");
    ASSERT_TRUE(printers().updatePosPrinter(manager, renamed));
    EXPECT_EQ(primaries(), QStringList({"Bar 2"}));
    // The whole record is compared, so taking the flag from the others must not touch a printer
    // that never had it.
    EXPECT_EQ(storedNamed(QStringLiteral("Kitchen")), kitchenBefore);
    expectCacheInStep();

    // A plain printer created or updated takes nothing from the primary.
    ASSERT_TRUE(printers().createPosPrinter(manager, printer(QStringLiteral("Office"))));
    // This copy has isPrimary false, so saving it must leave the flag with Bar 2. The same copy is
    // sent again below with the flag set, and only then does the flag move.
    PosPrinter kitchen = *kitchenBefore;
    kitchen.type = QStringLiteral("A4");
    ASSERT_TRUE(printers().updatePosPrinter(manager, kitchen));
    EXPECT_EQ(primaries(), QStringList({"Bar 2"}));
    expectCacheInStep();

    kitchen.isPrimary = true;
    ASSERT_TRUE(printers().updatePosPrinter(manager, kitchen));
    EXPECT_EQ(primaries(), QStringList({"Kitchen"}));
    expectCacheInStep();
}

TEST_F(PosPrinterHelperTest, SetPrimaryMovesTheFlagAndAnUnknownIdChangesNothing)
{
    // Clearing the old flag before finding the new holder would leave the shop with no primary
    // printer here; Front must keep it.
    EXPECT_FALSE(printers().setPrimaryPrinter(manager, QStringLiteral("unknown")));
    EXPECT_EQ(primaries(), QStringList({"Front"}));

    // Updating a printer that is not stored, as primary, takes the flag from nobody.
    PosPrinter ghost = printer(QStringLiteral("Ghost"), true);
    // The id is set by hand because printer() leaves it empty; it matches no stored row.
    ghost.id = QStringLiteral("ghost");
    EXPECT_FALSE(printers().updatePosPrinter(manager, ghost));
    EXPECT_EQ(primaries(), QStringList({"Front"}));
    expectCacheInStep();

    const auto kitchen = storedNamed(QStringLiteral("Kitchen"));
    const auto saved = printers().setPrimaryPrinter(manager, *kitchen->id);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->isPrimary);
    // Only an id was passed in, so the categories in the result must come from the stored printer.
    EXPECT_EQ(saved->categories, kitchen->categories);
    EXPECT_EQ(primaries(), QStringList({"Kitchen"}));
    expectCacheInStep();
}

TEST_F(PosPrinterHelperTest, DeletingThePrimaryPrinterPromotesNoOther)
{
    const auto front = storedNamed(QStringLiteral("Front"));
    // The result holds the number of printers removed, and a successful delete gives 1.
    EXPECT_EQ(*printers().deletePosPrinter(manager, *front), 1);
    EXPECT_TRUE(primaries().isEmpty());
    EXPECT_FALSE(printers().findPosPrinter(*front->id));
    EXPECT_EQ(service().printersCache.size(), 1u);
    expectCacheInStep();

    // Deleting a printer that is already gone, or one that never had an id, succeeds with a count
    // of 0 and is not a refusal.
    EXPECT_EQ(*printers().deletePosPrinter(manager, *front), 0);
    EXPECT_EQ(*printers().deletePosPrinter(manager, printer(QStringLiteral("never stored"))), 0);
    expectCacheInStep();
}

TEST_F(PosPrinterHelperTest, OnlyASettingsManagerChangesThePrinters)
{
    // posManage is not enough: the writes ask for settingsManage and nothing else will do.
    const User cashier{.id = QStringLiteral("u-c"), .roles = {QStringLiteral("sell"), QStringLiteral("posManage")}};
    const PosPrinter front = *storedNamed(QStringLiteral("Front"));
    const auto missing = Refusals{{RefusalCode::MissingRole, {QStringLiteral("settingsManage")}}};
    // One digest covers all four attempts, so a change slipped in by any of them would show at the
    // end.
    const auto before = digestTables(db());
    EXPECT_EQ(printers().createPosPrinter(cashier, printer(QStringLiteral("Bar"), true)).refusals(), missing);
    EXPECT_EQ(printers().updatePosPrinter(cashier, front).refusals(), missing);
    // Kitchen is used because Front is already primary: setting Front again would change nothing
    // even if it were let through.
    EXPECT_EQ(printers().setPrimaryPrinter(cashier, *storedNamed(QStringLiteral("Kitchen"))->id).refusals(), missing);
    EXPECT_EQ(printers().deletePosPrinter(cashier, front).refusals(), missing);
    EXPECT_EQ(digestTables(db()), before);
    expectCacheInStep();
    // A printer gone meanwhile is named in the refusal.
    PosPrinter gone = front;
    gone.id = QStringLiteral("gone");
    // The refusal carries the printer's name, "Front", and not the id that was not found.
    EXPECT_EQ(printers().updatePosPrinter(manager, gone).refusals(),
              (Refusals{{RefusalCode::PrinterMissing, {QStringLiteral("Front")}}}));
}

// A printer is saved as its form allows, whoever asks: a name, the form's two paper
// types, and an address with no character that would end it early when it is handed to
// the printing program. Each refusal leaves the table and the cache as they were.
TEST_F(PosPrinterHelperTest, APrinterIsSavedOnlyAsItsFormAllows)
{
    // Kept outside the table because the long-name case uses it twice, to change the printer and
    // as the value its refusal must give back.
    const QString longName(100000, u'p');
    struct Case {
        const char* name;
        std::function<void(PosPrinter&)> change;
        Refusals refusals;
    };
    // The rejected value comes back as it was entered: the blank name keeps its three spaces and
    // the long one is not cut. The address with a NUL still has an x after it, seven characters in
    // all, so the check must look at the whole string and not stop at the NUL.
    const Case cases[] = {
        {"an empty name", [](PosPrinter& p) { p.name.clear(); },
         {{RefusalCode::NameMissing, {QStringLiteral("name"), QString()}}}},
        {"a blank name", [](PosPrinter& p) { p.name = QStringLiteral("   "); },
         {{RefusalCode::NameMissing, {QStringLiteral("name"), QStringLiteral("   ")}}}},
        {"a 100,000-character name", [&](PosPrinter& p) { p.name = longName; },
         {{RefusalCode::NameTooLong, {QStringLiteral("name"), longName}}}},
        {"paper 999mm", [](PosPrinter& p) { p.type = QStringLiteral("999mm"); },
         {{RefusalCode::PrinterPaperInvalid, {QStringLiteral("999mm")}}}},
        {"no paper", [](PosPrinter& p) { p.type.clear(); }, {{RefusalCode::PrinterPaperInvalid, {QString()}}}},
        {"an address with a line break", [](PosPrinter& p) { p.address = QStringLiteral("Front\n-o evil"); },
         {{RefusalCode::PrinterAddressNotListed}}},
        {"an address with a NUL", [](PosPrinter& p) { p.address = QStringLiteral("Front") + QChar(u'\0') + QStringLiteral("x"); },
         {{RefusalCode::PrinterAddressNotListed}}},
        {"no address", [](PosPrinter& p) { p.address.clear(); }, {{RefusalCode::PrinterAddressNotListed}}},
    };
    const PosPrinter front = *storedNamed(QStringLiteral("Front"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each bad value is put into a new printer and into the stored Front, since creating and
        // updating must refuse it alike.
        PosPrinter fresh = printer(QStringLiteral("Bar"));
        c.change(fresh);
        PosPrinter edited = front;
        c.change(edited);
        const auto before = digestTables(db());
        EXPECT_EQ(printers().createPosPrinter(manager, fresh).refusals(), c.refusals);
        EXPECT_EQ(printers().updatePosPrinter(manager, edited).refusals(), c.refusals);
        EXPECT_EQ(digestTables(db()), before);
        expectCacheInStep();
    }
    // The other paper type is accepted, so the refusals above are about the bad values and not
    // about every type except 80mm.
    PosPrinter a4 = printer(QStringLiteral("Office"));
    a4.type = QStringLiteral("A4");
    EXPECT_TRUE(printers().createPosPrinter(manager, a4));
}

TEST_F(PosPrinterHelperTest, ARolledBackWriteLeavesTableAndCacheAsTheyWere)
{
    const auto before = stored();
    {
        // The outer transaction is never committed, so leaving the block undoes all three writes,
        // although each of them succeeded on its own.
        SqliteDatabase::Transaction outer(db());
        ASSERT_TRUE(printers().createPosPrinter(manager, printer(QStringLiteral("Bar"), true)));
        // Reads inside the block see the writes made so far, so the flag passes from Front to Bar
        // to Kitchen before Front is deleted.
        const auto kitchen = storedNamed(QStringLiteral("Kitchen"));
        ASSERT_TRUE(printers().setPrimaryPrinter(manager, *kitchen->id));
        EXPECT_EQ(*printers().deletePosPrinter(manager, *storedNamed(QStringLiteral("Front"))), 1);
    }
    EXPECT_EQ(stored(), before);
    // A cache updated at the moment of each write would now hold Bar and lack Front; it may follow
    // only what is committed.
    expectCacheInStep();
}

TEST_F(PosPrinterHelperTest, FindFollowsTheFilterAndAFailedReadGivesAnEmptyList)
{
    // The question mark is filled from the list of values, so the name is bound and not written
    // into the SQL.
    const auto kitchens = printers().findPosPrinters(Filter{"name = ?", {jText(QStringLiteral("Kitchen"))}});
    ASSERT_EQ(kitchens.size(), 1u);
    EXPECT_EQ(kitchens[0].address, QStringLiteral("Kitchen-queue"));

    // The unknown column makes the query itself fail. The caller gets an empty list, the same as
    // when nothing matches, so the log is the one place where the two can be told apart.
    LogCapture log;
    EXPECT_TRUE(printers().findPosPrinters(Filter{"noSuchColumn = ?", {1}}).empty());
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("Error finding pos printers: no such column")))
        << ss(log.lines().join("\n"));
}

}  // namespace
}  // namespace korval::test
