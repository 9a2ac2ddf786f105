// PLU codes and the scale units' writes over a real database: the rules of a code, the
// next free one, the scale products screen's saves and adds, the item form's save of
// a code, and refusals and failed writes that leave every table as it was.
#include "korval_pos/services/service_fixture.h"
#include "korval_pos/services/catalogue_seed.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/services/helpers/catalogue/item_catalogue_writer.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/catalogue/plu_codes.h"
#include "korval_shared/utils/log.h"

#include <limits>

namespace korval::test {
namespace {

// The rows fix how a code is read: leading zeros are dropped whatever their count, so
// "000000009999" gives 9999, while a sign, a space, a point or a letter anywhere gives nullopt.
// The long run of nines does not fit an int and must also give nullopt, not a wrapped number.
TEST(PluCodes, ReadsOnlyWholeNumbersFromOneTo9999)
{
    const struct {
        const char* code;
        std::optional<int> number;
    } cases[] = {
        {"42", 42}, {"00042", 42}, {"0042", 42}, {"1", 1}, {"9999", 9999}, {"000000009999", 9999},
        {"0", std::nullopt}, {"00000", std::nullopt}, {"10000", std::nullopt}, {"99999", std::nullopt},
        {"", std::nullopt}, {"A1", std::nullopt}, {"12a", std::nullopt}, {" 42", std::nullopt},
        {"-1", std::nullopt}, {"4.2", std::nullopt}, {"99999999999999999999999", std::nullopt},
        {"\u0664\u0662", std::nullopt},  // Arabic-Indic digits as stored: no scale reads them
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(PluCodes::number(QString::fromUtf8(c.code)), c.number);
    }
    // text() pads to five digits even though the largest code has four, so 9999 becomes "09999".
    EXPECT_EQ(PluCodes::text(42), QStringLiteral("00042"));
    EXPECT_EQ(PluCodes::text(9999), QStringLiteral("09999"));
    // typed() is the step for keyboard input: it trims the spaces and turns Arabic-Indic digits
    // into 0-9. number() refuses both, as the table above shows, so typed text has to pass through
    // here first.
    EXPECT_EQ(PluCodes::typed(QStringLiteral(" \u0664\u0662 ")), QStringLiteral("42"));
}

// The highest taken number decides first: {7, 12} gives 13 although 1 is free. Once 9999 is taken
// the search starts again from 1, so {9999, 1, 2, 4} gives 3.
TEST(PluCodes, NextFreeIsTheHighestPlusOneElseTheLowestFree)
{
    QSet<int> all;
    for (int n = 1; n <= 9999; ++n) all.insert(n);
    // With 9999 taken and a single hole at 77, the search from the bottom has to pass 76 taken
    // numbers before it finds the free one.
    QSet<int> allBut77 = all;
    allBut77.remove(77);
    const struct {
        const char* what;
        QSet<int> taken;
        std::optional<int> next;
    } cases[] = {
        {"none", {}, 1},
        {"gaps are not filled while the top is free", {7, 12}, 13},
        {"top taken", {9999}, 1},
        {"top and the first ones taken", {9999, 1, 2, 4}, 3},
        {"one left", allBut77, 77},
        {"all taken", all, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PluCodes::nextFree(c.taken), c.next);
    }
}

TEST(PluCodes, CensusFlagsInvalidAndSharedCodes)
{
    // Every unit here is on the scale, so the standings below depend on the code alone. An unset
    // code and an empty string are both passed in, and both must count as no code.
    const auto unit = [](std::optional<QString> code) { return ItemUnit{.isScaleItem = true, .pluCode = std::move(code)}; };
    // The number 42 is split over two items in two spellings, so a census that looked at one item
    // at a time, or compared the strings, would miss the clash.
    const std::vector<Item> items{
        Item{.units = {unit(QStringLiteral("00042")), unit(QStringLiteral("7"))}},
        Item{.units = {unit(QStringLiteral("42")), unit(QStringLiteral("A1")), unit(std::nullopt), unit(QString())}},
    };
    // The census takes in all the units first; of() then judges one unit against those counts. It
    // must therefore be built from the whole list before any unit is asked about.
    const PluCodes::Census census(items);
    using S = PluCodes::Standing;
    EXPECT_EQ(census.of(items[0].units[0]), S::Duplicate);  // "00042" and "42" are one number on a label
    EXPECT_EQ(census.of(items[1].units[0]), S::Duplicate);
    EXPECT_EQ(census.of(items[0].units[1]), S::Valid);
    EXPECT_EQ(census.of(items[1].units[1]), S::Invalid);
    EXPECT_EQ(census.of(items[1].units[2]), S::NoCode);
    EXPECT_EQ(census.of(items[1].units[3]), S::NoCode);
    // taken() holds numbers, not spellings: the two forms of 42 make one entry and "A1" makes
    // none. This is the kind of set nextFree() takes.
    EXPECT_EQ(census.taken(), (QSet<int>{42, 7}));

    // A spelling the scale files leave out is flagged, not shown as a good code.
    const std::vector<Item> odd{Item{.units = {unit(QStringLiteral("0042")), unit(QStringLiteral("09999"))}}};
    const PluCodes::Census oddCensus(odd);
    // "0042" reads as 42 but is neither the bare number nor the five-digit form. The bare "7"
    // above and "09999" here are both accepted.
    EXPECT_EQ(oddCensus.of(odd[0].units[0]), S::Invalid);
    EXPECT_EQ(oddCensus.of(odd[0].units[1]), S::Valid);
}

// Fixture for the writer tests: each test seeds goods straight into the database, acts through
// writer(), and then reads the rows back with stored() or compares table digests to prove that
// nothing changed.
class ScaleUnitWritesTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openServiceWithDevice();
    }
    ItemCatalogueWriter& writer() { return service().itemWriter(); }

    // A stored good with one unit per code given (none: not a scale unit).
    Item good(const QString& name, std::vector<std::optional<QString>> codes, const QString& type = QStringLiteral("item"))
    {
        Item item{.name = name, .nameEn = name + QStringLiteral(" en"), .type = type};
        // Whether a unit is on the scale follows from whether a code is given, so {nullopt} makes
        // one ordinary unit and an empty list makes a good with no units at all.
        for (const auto& code : codes)
            item.units.push_back(ItemUnit{.name = QStringLiteral("كيلو"), .price = 10, .isScaleItem = code.has_value(),
                                          .pluCode = code});
        // Seeding does not go through the writer, which is how codes it would refuse, such as "A1"
        // or a number used twice, get into the tables. The returned item carries the ids that
        // stored() needs.
        return seedItem(db(), item);
    }
    // Reads the row afresh, so a check sees what was written and not the copy in memory. Both
    // optionals are dereferenced unchecked: the unit needs an id and its row must exist.
    ItemUnit stored(const ItemUnit& unit) { return *service().itemHelper->findItemUnit(*unit.id); }
};

TEST_F(ScaleUnitWritesTest, SavesCodesInTheirFiveDigitFormAndNumbersUnitsSwitchedOn)
{
    // The readable numbers are 7 and 12; "A1" has none and is passed over. The next free code is
    // therefore 12 + 1 = 13.
    good(QStringLiteral("قديم"), {QStringLiteral("00007"), QStringLiteral("12"), QStringLiteral("A1")});
    const Item cheese = good(QStringLiteral("جبن"), {std::nullopt, std::nullopt});
    ItemUnit kilo = cheese.units[0];

    // Asking for the next code does not reserve it: the save below is given the same 00013.
    EXPECT_EQ(*writer().nextFreePluCode(), QStringLiteral("00013"));
    // The unit is switched on without a code, which is what makes the writer pick one itself.
    kilo.isScaleItem = true;
    Outcome<ItemUnit> saved = writer().saveScaleUnit(stocker, kilo);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->pluCode, QStringLiteral("00013"));
    EXPECT_EQ(stored(kilo).pluCode, QStringLiteral("00013"));

    const struct {
        const char* typed;
        std::optional<QString> stored;
    } codes[] = {
        {"42", QStringLiteral("00042")},
        {" \u0664\u0663 ", QStringLiteral("00043")},
        {"0044", QStringLiteral("00044")},
        {"", std::nullopt},  // cleared; the unit stays a scale unit
    };
    for (const auto& c : codes) {
        SCOPED_TRACE(c.typed);
        // Each round starts from the row as the last round left it, already on the scale. The
        // empty code is thus a clearing of 00044 and not a switch from off to on, so no new number
        // is given.
        kilo = stored(kilo);
        kilo.pluCode = QString::fromUtf8(c.typed);
        saved = writer().saveScaleUnit(stocker, kilo);
        ASSERT_TRUE(saved);
        EXPECT_EQ(stored(kilo).pluCode, c.stored);
        EXPECT_TRUE(stored(kilo).isScaleItem);
    }

    // Off loses the code; on again takes the next free one, not the old one.
    kilo = stored(kilo);
    kilo.pluCode = QStringLiteral("00050");
    ASSERT_TRUE(writer().saveScaleUnit(stocker, kilo));
    // The copy in memory still carries 00050 along with the switch to off; the writer has to drop
    // the code itself.
    kilo.isScaleItem = false;
    ASSERT_TRUE(writer().saveScaleUnit(stocker, kilo));
    EXPECT_FALSE(stored(kilo).isScaleItem);
    EXPECT_EQ(stored(kilo).pluCode, std::nullopt);
    kilo = stored(kilo);
    kilo.isScaleItem = true;
    ASSERT_TRUE(writer().saveScaleUnit(stocker, kilo));
    // With 00050 gone from the table the highest number is 12 again, so the unit gets 00013 and
    // not 00051.
    EXPECT_EQ(stored(kilo).pluCode, QStringLiteral("00013"));
}

TEST_F(ScaleUnitWritesTest, KeepsTheRowsOtherColumnsAndStoredCodesThatBreakTheRules)
{
    // None of the three codes would pass as a new entry: "A1" is no number, and the other two both
    // mean 42.
    const Item old = good(QStringLiteral("قديم"), {QStringLiteral("A1"), QStringLiteral("42"), QStringLiteral("00042")});
    // The screen's copy is older than the row: the item form renamed the unit meanwhile.
    ItemUnit screenCopy = old.units[0];
    // The rename starts from a fresh read and goes straight to the table, so screenCopy and
    // old.units keep the old name and have no part in it.
    ItemUnit renamed = stored(screenCopy);
    renamed.name = QStringLiteral("نصف كيلو");
    renamed.serialNo = QStringLiteral("555");
    ASSERT_TRUE(reseedItemUnit(db(), renamed));

    for (const ItemUnit& unit : old.units) {
        // Only the price and the scale unit differ from the seeded copy. The code is sent back
        // unchanged, and an unchanged code is not held to the rules, so a price can still be
        // corrected on such a unit.
        ItemUnit edit = unit;
        edit.price = 12.5;
        edit.scaleUnit = QStringLiteral("g");
        const Outcome<ItemUnit> saved = writer().saveScaleUnit(stocker, edit);
        ASSERT_TRUE(saved) << unit.pluCode->toStdString();
        EXPECT_EQ(saved->pluCode, unit.pluCode);  // an invalid or shared code stays as it was
        EXPECT_EQ(saved->price, 12.5);
        EXPECT_EQ(saved->scaleUnit, QStringLiteral("g"));
    }
    // The first save sent the old name with the stale copy, yet the new name and serial number
    // remain: this save does not write those columns.
    EXPECT_EQ(stored(screenCopy).name, QStringLiteral("نصف كيلو"));
    EXPECT_EQ(stored(screenCopy).serialNo, QStringLiteral("555"));
}

TEST_F(ScaleUnitWritesTest, RefusesBadCodesInWordsAndWritesNothing)
{
    // Stored without padding on purpose: typing "0042" must still clash with "42", so the
    // comparison is by number, while the refusal names the padded 00042.
    good(QStringLiteral("جبن"), {QStringLiteral("42")});
    good(QStringLiteral("خدمة توصيل"), {QStringLiteral("00077")}, QStringLiteral("service"));
    const Item milk = good(QStringLiteral("لبن"), {QStringLiteral("00005")});
    const struct {
        const char* typed;
        Refusal refusal;
        const char* english;
        // The Arabic texts wrap each inserted value in the Unicode isolates U+2068 and U+2069, so
        // that digits or a name in another script do not reorder the sentence around them. The
        // English texts are expected without them.
        const char* arabic;
    } cases[] = {
        {"0", {RefusalCode::PluCodeOutOfRange}, "PLU code must be a number from 1 to 9999",
         "رمز PLU يجب أن يكون رقماً من 1 إلى 9999"},
        {"10000", {RefusalCode::PluCodeOutOfRange}, "PLU code must be a number from 1 to 9999",
         "رمز PLU يجب أن يكون رقماً من 1 إلى 9999"},
        {"12a", {RefusalCode::PluCodeOutOfRange}, "PLU code must be a number from 1 to 9999",
         "رمز PLU يجب أن يكون رقماً من 1 إلى 9999"},
        {"0042", {RefusalCode::PluCodeTaken, {"00042", "جبن"}}, "PLU code 00042 is used by جبن",
         "رمز PLU \u206800042\u2069 مستخدم للصنف \u2068جبن\u2069"},
        // a service's unit holds it: a label would find that unit first
        {"77", {RefusalCode::PluCodeTaken, {"00077", "خدمة توصيل"}}, "PLU code 00077 is used by خدمة توصيل",
         "رمز PLU \u206800077\u2069 مستخدم للصنف \u2068خدمة توصيل\u2069"},
    };
    const auto before = digestTables(db());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ItemUnit edit = milk.units[0];
        edit.pluCode = QString::fromUtf8(c.typed);
        // A price that would be valid goes along with the bad code, so a save that kept the price
        // and refused only the code would change the digest.
        edit.price = 99;
        const Outcome<ItemUnit> refused = writer().saveScaleUnit(stocker, edit);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.refusals(), Refusals{c.refusal});
        EXPECT_EQ(refusalText(refused.refusal(), RefusalTexts::english()), QString::fromUtf8(c.english));
        EXPECT_EQ(refusalText(refused.refusal(), RefusalTexts::arabic()), QString::fromUtf8(c.arabic));
    }
    // The code is the unit's own again, which leaves the infinite price as the only ground for
    // refusal.
    ItemUnit edit = milk.units[0];
    edit.price = std::numeric_limits<double>::infinity();
    EXPECT_EQ(writer().saveScaleUnit(stocker, edit).refusal().code, RefusalCode::AmountOutOfRange);
    // The scale file knows kg, g and piece only, by either door.
    for (const char* unit : {"ton", "KG", "k g", "lb"}) {
        SCOPED_TRACE(unit);
        ItemUnit weighed = milk.units[0];
        weighed.scaleUnit = QString::fromLatin1(unit);
        // The text must match exactly: "KG" is not folded to "kg" and "k g" is not closed up. The
        // refusal hands back the unit as it was given.
        const Refusals ton{{RefusalCode::ScaleUnitInvalid, {QString::fromLatin1(unit).trimmed()}}};
        EXPECT_EQ(writer().saveScaleUnit(stocker, weighed).refusals(), ton);
        EXPECT_EQ(writer().addScaleUnits(stocker, {weighed}).refusals(), ton);
    }
    EXPECT_EQ(refusalText(Refusal{RefusalCode::ScaleUnitInvalid, {QStringLiteral("ton")}}, RefusalTexts::english()),
              QStringLiteral("The scale unit must be kg, g or piece, not ton."));
    // This user may sell but lacks inventoryManage. The unit is sent unchanged and is valid, so
    // the missing role alone decides.
    const User cashier{.id = QStringLiteral("u-c"), .roles = {QStringLiteral("sell")}};
    EXPECT_EQ(writer().saveScaleUnit(cashier, milk.units[0]).refusals(),
              (Refusals{{RefusalCode::MissingRole, {QStringLiteral("inventoryManage")}}}));
    EXPECT_EQ(writer().addScaleUnits(cashier, {milk.units[0]}).refusal().code, RefusalCode::MissingRole);
    // One digest taken before all the refusals covers both the saves and the adds above.
    EXPECT_EQ(digestTables(db()), before);
}

TEST_F(ScaleUnitWritesTest, NoFreeCodeLeftRefusesTheSwitchAndTheAdd)
{
    {
        // One transaction around the 9999 inserts avoids a commit for each of them. The block ends
        // it before the writer runs its own writes.
        SqliteDatabase::Transaction tx(db());
        const Item full = good(QStringLiteral("ممتلئ"), {});
        for (int n = 1; n <= 9999; ++n)
            seedItemUnit(db(), ItemUnit{.item = *full.id, .isScaleItem = true, .pluCode = PluCodes::text(n)});
        tx.commit();
    }
    const Item late = good(QStringLiteral("متأخر"), {std::nullopt});
    // Taken after the seeding, so the comparison at the end sees only what the refused calls did.
    const auto before = digestTables(db());
    ItemUnit on = late.units[0];
    on.isScaleItem = true;
    const Outcome<ItemUnit> refused = writer().saveScaleUnit(stocker, on);
    EXPECT_EQ(refused.refusals(), Refusals{{RefusalCode::NoFreePluCode}});
    EXPECT_EQ(refusalText(refused.refusal(), RefusalTexts::english()), QStringLiteral("No free PLU code left"));
    EXPECT_EQ(refusalText(refused.refusal(), RefusalTexts::arabic()), QStringLiteral("لا يوجد رمز PLU متاح"));
    EXPECT_EQ(writer().nextFreePluCode().refusals(), Refusals{{RefusalCode::NoFreePluCode}});
    // The unit is passed with its switch still off: addScaleUnits() turns units on itself and so
    // needs a number for this one.
    EXPECT_EQ(writer().addScaleUnits(stocker, {late.units[0]}).refusals(), Refusals{{RefusalCode::NoFreePluCode}});
    EXPECT_EQ(digestTables(db()), before);
}

TEST_F(ScaleUnitWritesTest, AFailedOrUnconfirmedWriteIsReportedAndRolledBack)
{
    // The first unit is on the scale with 00001; the second is off and serves as the good half of
    // a batch that fails.
    const Item cheese = good(QStringLiteral("جبن"), {QStringLiteral("00001"), std::nullopt});
    const auto before = digestTables(db());
    ItemUnit edit = cheese.units[0];
    // Code 2 is valid and free, so the refusals below come from the write and not from the rules.
    edit.pluCode = QStringLiteral("2");

    ItemUnit gone = edit;
    // An UPDATE for an unknown id is no error in SQLite, it just changes no row. The writer must
    // still report it as a failed save.
    gone.id = QStringLiteral("gone");
    EXPECT_EQ(writer().saveScaleUnit(stocker, gone).refusal().code, RefusalCode::SaveFailed);
    // The valid unit comes first, so the batch fails only at its second entry. The digest at the
    // end shows that the first one was not left switched on.
    EXPECT_EQ(writer().addScaleUnits(stocker, {cheese.units[1], gone}).refusal().code, RefusalCode::SaveFailed);

    // The disk refuses the write.
    db().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_units BEFORE UPDATE ON item_units "
                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    LogCapture log;
    Outcome<ItemUnit> refused = writer().saveScaleUnit(stocker, edit);
    // The database's own message travels as the refusal's argument and goes to the log, while the
    // texts for the user below leave it out.
    EXPECT_EQ(refused.refusals(), (Refusals{{RefusalCode::SaveFailed, {QStringLiteral("disk full")}}}));
    EXPECT_EQ(refusalText(refused.refusal(), RefusalTexts::english()), QStringLiteral("Error saving data"));
    EXPECT_EQ(refusalText(refused.refusal(), RefusalTexts::arabic()), QStringLiteral("خطأ في حفظ البيانات"));
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("[ItemCatalogueWriter] scale unit not saved: disk full")));
    // This trigger has to go before the next one is made, or the save would fail on it again and
    // the read-back would never be tested.
    db().execute(QStringLiteral("DROP TRIGGER refuse_units"));

    // Something else rewrites the row under the write: what reads back is not what was asked.
    db().execute(QStringLiteral("CREATE TEMP TRIGGER rewrite_units AFTER UPDATE ON item_units "
                                "BEGIN UPDATE item_units SET pluCode = '00009' WHERE id = NEW.id; END"));
    // The UPDATE itself succeeds here, but the row then holds 00009 where 00002 was asked for. The
    // save is refused on that difference and the trigger's change is undone with it.
    EXPECT_EQ(writer().saveScaleUnit(stocker, edit).refusal().code, RefusalCode::SaveFailed);
    db().execute(QStringLiteral("DROP TRIGGER rewrite_units"));

    EXPECT_EQ(digestTables(db()), before);
    // The same edit goes through once the triggers are gone, so it was they, and not the edit,
    // that caused the refusals.
    EXPECT_TRUE(writer().saveScaleUnit(stocker, edit));
}

TEST_F(ScaleUnitWritesTest, AddNumbersUnitsInTheOrderGivenAndKeepsCodesThere)
{
    good(QStringLiteral("قديم"), {QStringLiteral("00012")});
    const Item meat = good(QStringLiteral("لحم"), {std::nullopt, std::nullopt, std::nullopt, QStringLiteral("00003")});
    // The order differs from the stored one, and the unit that already has 00003 stands third.
    // Numbering starts after 12 and skips that unit without using up a number: 13, 14, then 15 for
    // the last.
    std::vector<ItemUnit> chosen{meat.units[2], meat.units[0], meat.units[3], meat.units[1]};
    // The scale units vary across the batch, so values written to the wrong row would show in the
    // second list.
    chosen[0].scaleUnit = QStringLiteral("g");
    chosen[1].scaleUnit = QStringLiteral("kg");
    chosen[2].scaleUnit = QStringLiteral("piece");
    chosen[3].scaleUnit = QStringLiteral("kg");
    const Outcome<std::vector<ItemUnit>> added = writer().addScaleUnits(stocker, chosen);
    ASSERT_TRUE(added);
    QStringList codes, units;
    // The result comes back in the order given, and the codes are read from the rows, so the lists
    // check both the order and what was stored.
    for (const ItemUnit& u : *added) {
        EXPECT_TRUE(stored(u).isScaleItem);
        codes << stored(u).pluCode.value_or(QString());
        units << stored(u).scaleUnit.value_or(QString());
    }
    EXPECT_EQ(codes, (QStringList{"00013", "00014", "00003", "00015"}));
    EXPECT_EQ(units, (QStringList{"g", "kg", "piece", "kg"}));
}

TEST_F(ScaleUnitWritesTest, TheItemFormHoldsCodesToTheSameRules)
{
    good(QStringLiteral("جبن"), {QStringLiteral("00042")});
    const Item old = good(QStringLiteral("قديم"), {QStringLiteral("A1"), std::nullopt});
    // Builds the form's save from a fresh read each time, changing only the first unit's code, so
    // a call does not inherit the code tried before it.
    const auto form = [&](std::optional<QString> code) {
        ItemSave save{.item = *service().itemHelper->findItemById(*old.id), .primaryUnitId = *old.units[0].id};
        // The units travel in save.units, so the copy inside the item is emptied.
        save.item.units.clear();
        save.units = service().itemHelper->findItemById(*old.id)->units;
        save.units[0].pluCode = std::move(code);
        return save;
    };
    const auto before = digestTables(db());
    EXPECT_EQ(writer().save(stocker, form(QStringLiteral("42"))).refusals(),
              (Refusals{{RefusalCode::PluCodeTaken, {QStringLiteral("00042"), QStringLiteral("جبن")}}}));
    // "B2" is refused although the stored "A1" is just as unreadable: the exemption below covers
    // only a code that has not changed.
    EXPECT_EQ(writer().save(stocker, form(QStringLiteral("B2"))).refusals(), Refusals{{RefusalCode::PluCodeOutOfRange}});
    EXPECT_EQ(digestTables(db()), before);

    // Saved as it was, the stored code that breaks the rules stays; a new one is stored padded.
    ASSERT_TRUE(writer().save(stocker, form(QStringLiteral("A1"))));
    EXPECT_EQ(stored(old.units[0]).pluCode, QStringLiteral("A1"));
    // Replacing the bad code is a change, so the rules apply again: 8 is free and is padded to
    // 00008.
    ASSERT_TRUE(writer().save(stocker, form(QStringLiteral("8"))));
    EXPECT_EQ(stored(old.units[0]).pluCode, QStringLiteral("00008"));
}

// A catalogue of thousands of goods has a few hundred sold by weight: only those are read.
TEST_F(ScaleUnitWritesTest, ScaleGoodsReadsOnlyGoodsWithAScaleUnitByNameWithAllTheirUnitsInTwoQueries)
{
    // Of the goods seeded here, two should be listed: this one, with one unit on the scale and one
    // off, and the later one with 00003. The others are a service, a good without units and two
    // whose units are off.
    good(QStringLiteral("ب"), {QStringLiteral("1"), std::nullopt});
    good(QStringLiteral("خدمة"), {QStringLiteral("2")}, QStringLiteral("service"));
    good(QStringLiteral("أ"), {});
    good(QStringLiteral("ج"), {std::nullopt});
    good(QStringLiteral("آ"), {QStringLiteral("00003")});
    const Item off = good(QStringLiteral("د"), {std::nullopt});
    // Written by plain SQL because the writer clears the code when a unit is switched off, so it
    // would not leave this state behind.
    db().execute(QStringLiteral("UPDATE item_units SET pluCode = '00003' WHERE id = ?"), {jText(*off.units[0].id)});
    // Counting starts after the seeding. Two goods match, so reading the units good by good would
    // take 1 + 2 = 3 queries and fail the check.
    StatementCounter statements(db());
    const std::vector<Item> goods = writer().scaleGoods();
    EXPECT_EQ(statements.count(QStringLiteral("SELECT")), 2);
    QStringList shape;
    for (const Item& item : goods) shape << item.name + QStringLiteral(":") + QString::number(item.units.size());
    // The order is by name, not by insertion, since "ب" was seeded first. Its count of 2 shows
    // that a unit off the scale still comes along with its good.
    EXPECT_EQ(shape, (QStringList{"آ:1", "ب:2"}));
    EXPECT_EQ(goods[1].units[0].pluCode, QStringLiteral("1"));

    // A code held by a unit no longer on the scale still counts against the others;
    // a service's does not.
    QStringList codes = writer().storedPluCodes();
    // Sorted here so that the check does not depend on the order in which the codes are returned.
    codes.sort();
    EXPECT_EQ(codes, (QStringList{"00003", "00003", "1"}));
    // The census is built from the stored codes and not from the listed goods. The other holder of
    // 00003 is not among those goods, so a census of them alone would call this code valid.
    EXPECT_EQ(PluCodes::Census(codes).of(goods[0].units[0]), PluCodes::Standing::Duplicate);
    // A unit's own code is part of the list, so one occurrence is no clash.
    EXPECT_EQ(PluCodes::Census(QStringList{"00003"}).of(goods[0].units[0]), PluCodes::Standing::Valid);
}

}  // namespace
}  // namespace korval::test
