// The stock ledger and the inventory audit screens over a small shop in a real database
// file, with movements recorded as documents record them, driven with the mouse and keys.
#include "../shell_fixture.h"
#include "../../widgets/list_table_probe.h"

#include "korval_pos/screens/catalogue/inventory_audit_screen.h"
#include "korval_pos/screens/catalogue/stock_movements_screen.h"
#include "korval_pos/services/helpers/catalogue/item_catalogue_writer.h"
#include "korval_pos/services/helpers/catalogue/stock_ledger.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/widgets/catalogue/inventory_audit_summary.h"
#include "korval_pos/widgets/catalogue/stock_movements_controls.h"
#include "korval_pos/widgets/catalogue/stock_movements_pager.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_empty_state.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_shared/models/unit.h"
#include "test_fixtures/shop_owner.h"
#include "test_fixtures/standard_chart.h"

#include <QDateEdit>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace korval::test {
namespace {

using Direction = StockLedgerQuery::Direction;
using Column = StockMovementsScreen::Column;
using AuditColumn = InventoryAuditScreen::Column;

// The shop: rice, sugar, salt and tea (sold also in boxes of twelve); one clerk.
class StockScreensTest : public ShellFixture {
protected:
    // Adds the clerk and four items at stock 0 with their quantity reminders off. Only tea has
    // rows in item_units: a piece that counts 1 and a box that counts 12. The items go in by plain
    // SQL under fixed ids, so the tests can name them as "rice" or "tea-box", and no movement is
    // written, so stock and ledger start out equal at zero.
    void SetUp() override
    {
        ShellFixture::SetUp();
        clerk = addUser(QStringLiteral("Amal Hassan"), QStringLiteral("amal"), QStringLiteral("pw"),
                        {QStringLiteral("inventoryManage")});
        db().executeScript(QStringLiteral(
            "INSERT INTO items (id, name, nameEn, unit, qty) VALUES"
            " ('rice', 'أرز', 'Rice', 'rice-kg', 0), ('sugar', 'سكر', 'Sugar', 'sugar-kg', 0),"
            " ('salt', 'ملح', 'Salt', 'salt-kg', 0), ('tea', 'شاي', 'Tea', 'tea-piece', 0);"
            "INSERT INTO item_units (id, item, name, nameEn, qty) VALUES"
            " ('tea-piece', 'tea', 'حبة', 'Piece', 1), ('tea-box', 'tea', 'علبة', 'Box', 12);"
            "UPDATE items SET lowStockThreshold = 0, qtyReminderEnabled = 0;"));
    }

    // Local time on a day of March 2025. The default hour is 10, which is where the 10:00 in the
    // expected date cells comes from. The day must exist, because the optional is taken without a
    // check.
    static DateTime march(int day, int hour = 10) { return *DateTime::local(2025, 3, day, hour, 0, 0); }

    // Stock and movement together, as a document moves them.
    void move(const char* item, const char* type, double quantity, const DateTime& at, const QString& reference,
              const std::optional<QString>& notes = std::nullopt)
    {
        // The owner makes the call and the clerk is recorded as the one who moved the stock. The
        // quantity is given without a sign and the type gives the direction. The item's stock
        // changes along with the row written, so a test that wants the two to disagree has to use
        // storeRaw or setStock.
        const auto moved = service().stockLedger().moveStock(shopOwner(), StockMovement{.itemUnit = QString::fromLatin1(item),
                                                                           .type = QString::fromLatin1(type),
                                                                           .quantity = quantity,
                                                                           .reference = reference,
                                                                           .notes = notes,
                                                                           .user = *clerk.id,
                                                                           .createdAt = at});
        // A failed assertion here leaves only this helper, not the test that called it; the test
        // is marked failed and runs on.
        ASSERT_TRUE(moved);
    }
    // A movement as production records it (the unit's id) or as left by a deleted item or
    // user: written as it stands.
    void storeRaw(const QString& itemUnit, const char* type, double quantity, const DateTime& at, const QString& user)
    {
        // Writes only the ledger row; the item's stock stays as it is. The ids go in as given, so
        // this can hold a unit's id or one that no record has any more.
        db().insert(QStringLiteral("stock_movements"),
                    StockMovement{.itemUnit = itemUnit, .type = QString::fromLatin1(type), .quantity = quantity,
                                  .user = user, .createdAt = at}
                        .toMap());
    }
    // The counterpart of storeRaw: sets the stock and leaves the ledger alone. The value replaces
    // the old stock and is not added to it.
    void setStock(const char* item, double qty)
    {
        db().execute(QStringLiteral("UPDATE items SET qty = ? WHERE id = ?"), {qty, item});
    }

    template <class Screen>
    Screen* open(const char* route, const char* locale = "en")
    {
        // The locale goes into the settings before the window is opened, so that the screen is
        // built in it. The loops over languages drop the window at the end of each round, so each
        // language gets a window of its own.
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(locale));
        openWindow(QStringLiteral("/device-mode"));
        app().setUser(clerk);
        EXPECT_TRUE(navigator().push(QString::fromLatin1(route)));
        auto* screen = topAs<Screen>();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The caller gets the null and has to assert on it.
        EXPECT_NE(screen, nullptr);
        if (screen) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 3000));
        }
        return screen;
    }
    // Watches the loading flag for up to 3 seconds and gives false if it does not clear. It cannot
    // tell a finished load from one that has not begun, so it belongs right after the action that
    // starts the load.
    static bool settled(StockMovementsScreen* s)
    {
        return QTest::qWaitFor([&] { return !s->isLoading(); }, 3000);
    }

    // Texts of the error messages still under the window, older ones included. A test that
    // provokes two errors in one window has to delete the first message before it looks again.
    QStringList errors()
    {
        QStringList texts;
        for (auto* m : window().findChildren<FloatingMessage*>())
            if (m->kind() == FloatingMessage::Kind::Error) texts << m->text();
        return texts;
    }

    User clerk;
};

// --- the ledger ----------------------------------------------------------------------

TEST_F(StockScreensTest, TheLedgerPagesAndFiltersInEitherLanguage)
{
    // 26 movements, one a day; odd days in, even days out.
    for (int day = 1; day <= 26; ++day)
        move("rice", day % 2 ? "IN" : "OUT", 1, march(day), QStringLiteral("Sale %1").arg(day, 3, 10, QLatin1Char('0')));

    // What each language must show. The 26 movements split into 13 in and 13 out, and as each OUT
    // follows an IN of the same size, the stock of rice only swings between 1 and 0 and does not
    // go below zero.
    struct Case {
        const char* locale;
        const char* count;
        const char* pageOneOfTwo;
        const char* pageTwoOfTwo;
        const char* inLabel;
        const char* inCount;
        const char* pageOneOfOne;
    };
    for (const Case& c : {Case{"en", "26 movements", "Page 1 of 2", "Page 2 of 2", "In", "13 movements", "Page 1 of 1"},
                          Case{"ar", "٢٦ حركة", "صفحة ١ من ٢", "صفحة ٢ من ٢", "وارد", "١٣ حركة", "صفحة ١ من ١"}}) {
        SCOPED_TRACE(c.locale);
        auto* screen = open<StockMovementsScreen>("/stock-movements", c.locale);
        ASSERT_NE(screen, nullptr);
        StockMovementsPager* pager = screen->pager();
        StockMovementsControls* controls = screen->controls();
        EXPECT_EQ(controls->countBadge()->text(), QString::fromUtf8(c.count));
        EXPECT_EQ(pager->label()->text(), QString::fromUtf8(c.pageOneOfTwo));
        // A page holds 25 rows, so the 26th movement alone makes the second page, and that is the
        // oldest one, of 1 March.
        ASSERT_EQ(screen->rows().size(), 25u);
        EXPECT_EQ(screen->rows().front().reference, QStringLiteral("Sale 026"));  // newest first
        EXPECT_FALSE(pager->previousButton()->isEnabled());
        ASSERT_TRUE(pager->nextButton()->isEnabled());

        QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
        ASSERT_TRUE(settled(screen));
        EXPECT_EQ(pager->label()->text(), QString::fromUtf8(c.pageTwoOfTwo));
        ASSERT_EQ(screen->rows().size(), 1u);
        EXPECT_EQ(screen->rows().front().reference, QStringLiteral("Sale 001"));  // the oldest
        EXPECT_TRUE(pager->previousButton()->isEnabled());
        EXPECT_FALSE(pager->nextButton()->isEnabled());

        // A direction returns to the first page.
        QPushButton* in = controls->directionButton(Direction::In);
        EXPECT_TRUE(in->text().contains(QString::fromUtf8(c.inLabel)));
        QTest::mouseClick(in, Qt::LeftButton);
        // Until the page is read, neither refresh nor the page buttons answer.
        EXPECT_TRUE(screen->isLoading());
        // The load is still under way right after the click, so this has to be checked before
        // settled() lets the event loop run.
        EXPECT_FALSE(controls->refreshButton()->isEnabled());
        EXPECT_FALSE(pager->previousButton()->isEnabled());
        ASSERT_TRUE(settled(screen));
        EXPECT_TRUE(controls->refreshButton()->isEnabled());
        // Page 2 was open when the filter was clicked. The 13 incoming rows fit on one page, so
        // staying on page 2 would have shown nothing.
        EXPECT_EQ(screen->currentPage(), 1);
        EXPECT_EQ(controls->countBadge()->text(), QString::fromUtf8(c.inCount));
        EXPECT_EQ(pager->label()->text(), QString::fromUtf8(c.pageOneOfOne));
        ASSERT_EQ(screen->rows().size(), 13u);
        for (const StockMovement& m : screen->rows()) EXPECT_EQ(m.type, QStringLiteral("IN"));
        EXPECT_EQ(cellText(screen->table(), 0, Column::TypeColumn), QString::fromUtf8(c.inLabel));

        // The search keeps the direction: the odd days of 1 to 9.
        QTest::keyClicks(screen->search()->input(), QStringLiteral("Sale 00"));
        ASSERT_TRUE(settled(screen));
        // "Sale 00" fits days 1 to 9, written 001 to 009; with the direction still In that leaves
        // days 1, 3, 5, 7 and 9. Switching to Out below keeps the typed text and leaves days 2, 4,
        // 6 and 8.
        EXPECT_EQ(screen->total(), 5);
        EXPECT_EQ(screen->direction(), Direction::In);
        QTest::mouseClick(controls->directionButton(Direction::Out), Qt::LeftButton);
        ASSERT_TRUE(settled(screen));
        EXPECT_EQ(screen->total(), 4);
        m_window.reset();
    }
}

TEST_F(StockScreensTest, TheRangeHoldsItsWholeLastDayUntilCleared)
{
    // Four movements set around the edges of 25 to 26 March: one the day before, one on each day
    // of the range, and one at 00:00 on the 27th, the first moment after it.
    move("rice", "IN", 1, march(24), QStringLiteral("Before"));
    move("rice", "IN", 1, march(25), QStringLiteral("First day"));
    move("rice", "OUT", 1, march(26, 10), QStringLiteral("Last day at ten"));
    move("rice", "IN", 1, march(27, 0), QStringLiteral("Next midnight"));
    auto* screen = open<StockMovementsScreen>("/stock-movements");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->total(), 4);
    EXPECT_FALSE(screen->controls()->clearDaysButton()->isVisible());

    QTest::mouseClick(screen->controls()->dateChip(), Qt::LeftButton);
    DateRangePicker* picker = screen->controls()->dateChip()->picker();
    ASSERT_NE(picker, nullptr);
    picker->fromEdit()->setDate(QDate(2025, 3, 25));
    picker->toEdit()->setDate(QDate(2025, 3, 26));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    ASSERT_TRUE(settled(screen));
    // The 26th at ten is in, although a range ending at 26 March 00:00 would miss it. The 27th at
    // 00:00 is out, so the range runs up to the start of the next day without including it.
    ASSERT_EQ(screen->rows().size(), 2u);
    EXPECT_EQ(screen->rows()[0].reference, QStringLiteral("Last day at ten"));
    EXPECT_EQ(screen->rows()[1].reference, QStringLiteral("First day"));
    EXPECT_TRUE(screen->controls()->clearDaysButton()->isVisible());
    EXPECT_TRUE(screen->controls()->dateChip()->text().contains(QStringLiteral("25/3 - 26/3")));

    QTest::mouseClick(screen->controls()->clearDaysButton(), Qt::LeftButton);
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(screen->total(), 4);
    EXPECT_FALSE(screen->controls()->clearDaysButton()->isVisible());
}

TEST_F(StockScreensTest, LedgerRowsNameTheItemUnitAndUserOrShowTheRawValue)
{
    // Recorded by item id, so the row names the item without a unit. The notes go into the detail
    // of the item cell, and 1250 is shown with a thousands mark as 1,250.
    move("tea", "IN", 1250, march(1), QStringLiteral("Purchase 000000001"), QStringLiteral("Opening shelf"));
    move("tea", "OUT", 2.5, march(2), QString());
    // The id of a unit, not of an item: it is resolved to its item and shown as Tea (Box). The
    // quantity stays 2, counted in boxes, and is not turned into 24 pieces.
    storeRaw(QStringLiteral("tea-box"), "IN", 2, march(3), *clerk.id);
    // Neither id has a record, so the row shows both as they are stored instead of being dropped
    // or left blank.
    storeRaw(QStringLiteral("gone-item"), "OUT", 0.125, march(4), QStringLiteral("gone-user"));
    auto* screen = open<StockMovementsScreen>("/stock-movements");
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->rows().size(), 4u);
    const ListTable* table = screen->table();
    struct Row {
        const char* type;
        const char* item;
        const char* notes;
        const char* quantity;
        const char* reference;
        const char* user;
        const char* date;
    };
    const std::vector<Row> want = {
        {"Out", "gone-item", "", "0.125", "—", "gone-user", "2025-03-04 10:00"},
        {"In", "Tea (Box)", "", "2", "—", "Amal Hassan", "2025-03-03 10:00"},
        {"Out", "Tea", "", "2.5", "—", "Amal Hassan", "2025-03-02 10:00"},
        {"In", "Tea", "Opening shelf", "1,250", "Purchase 000000001", "Amal Hassan", "2025-03-01 10:00"},
    };
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        const Row& w = want[static_cast<std::size_t>(r)];
        EXPECT_EQ(cellText(table, r, Column::TypeColumn), QString::fromUtf8(w.type));
        EXPECT_EQ(cellText(table, r, Column::ItemColumn), QString::fromUtf8(w.item));
        EXPECT_EQ(table->model()->cell(r, Column::ItemColumn).detail, QString::fromUtf8(w.notes));
        // A quantity, not money: no currency mark.
        EXPECT_EQ(cellText(table, r, Column::QuantityColumn), QString::fromUtf8(w.quantity));
        EXPECT_EQ(cellText(table, r, Column::ReferenceColumn), QString::fromUtf8(w.reference));
        EXPECT_EQ(cellText(table, r, Column::UserColumn), QString::fromUtf8(w.user));
        EXPECT_EQ(cellText(table, r, Column::DateColumn), QString::fromUtf8(w.date));
    }
}

// A purchase and an opening stock as the data layer records them: their references and
// notes read in the interface's language, numbers and names as stored; a user's own
// words stay as typed.
TEST_F(StockScreensTest, TheSystemsOwnWordsOfAMovementFollowTheLanguage)
{
    // A purchase needs the shop's record (its counters) and the accounts it posts to.
    openServiceWithDevice();
    seedStandardChart(service());
    insertAccounts({sampleAccount(QStringLiteral("sup-1"), QStringLiteral("21101"), QStringLiteral("creditor"),
                                  QStringLiteral("211"))});
    // The purchase is made under the clerk's id and name but with the role "buy", which the clerk
    // of this fixture was not given. It is one box of tea for 120 in cash. Creating it also writes
    // the movement with its reference and notes, which the test then only reads.
    const auto bought = service().purchaseHelper->createPurchase(
        User{.id = clerk.id, .name = clerk.name, .roles = {QStringLiteral("buy")}},
        Buy{.supplier = QStringLiteral("sup-1"), .supplierName = QStringLiteral("Nile Traders"), .user = *clerk.id,
            .type = QStringLiteral("Cash"), .cash = 120, .total = 120,
            .items = {BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-box"),
                              .unitName = QStringLiteral("Box"), .qty = 1, .price = 120}},
            .createdAt = march(2)});
    ASSERT_TRUE(bought);
    move("salt", "IN", 5, march(1), QString::fromLatin1(ItemCatalogueWriter::kOpeningStock));
    // The notes begin much like the system's own "Purchase from", yet they are a person's words
    // and must come through untranslated in Arabic.
    move("rice", "OUT", 1, march(3), QStringLiteral("Shelf check"), QStringLiteral("Purchased by mistake"));
    // Strips the invisible marks U+2066 to U+2069, which isolate left-to-right and right-to-left
    // runs in mixed text, so that the comparison is on the visible characters.
    const auto plain = [](QString text) {
        for (const QChar mark : {QChar(0x2066), QChar(0x2067), QChar(0x2068), QChar(0x2069)}) text.remove(mark);
        return text;
    };
    struct Row {
        const char* reference;
        const char* notes;
    };
    struct Case {
        const char* locale;
        Row rows[3];  // newest first
    };
    // Only the system's words change between the two: "Purchase" becomes شراء, while the number
    // 000000001 keeps its Latin digits and the supplier's name its spelling.
    const Case cases[] = {
        {"en", {{"Shelf check", "Purchased by mistake"}, {"Purchase 000000001", "Purchase from Nile Traders"}, {"Opening stock", ""}}},
        {"ar", {{"Shelf check", "Purchased by mistake"}, {"شراء 000000001", "شراء من Nile Traders"}, {"رصيد افتتاحي", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        auto* screen = open<StockMovementsScreen>("/stock-movements", c.locale);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->rows().size(), 3u);
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(plain(cellText(screen->table(), r, Column::ReferenceColumn)), QString::fromUtf8(c.rows[r].reference));
            EXPECT_EQ(plain(screen->table()->model()->cell(r, Column::ItemColumn).detail), QString::fromUtf8(c.rows[r].notes));
        }
        m_window.reset();
    }
}

// A sale's movement names the unit as its line did ("حبة") and the administrator by the
// name the system gave: both read in the interface's language where they have a name in it.
TEST_F(StockScreensTest, ASalesUnitAndTheAdministratorReadInTheInterfacesLanguage)
{
    const User admin = addUser(QStringLiteral("مدير النظام"), QStringLiteral("admin"), QStringLiteral("pw"),
                               {QStringLiteral("inventoryManage")});
    // The record that pairs حبة with Piece; without it the English row would keep the Arabic word.
    db().insert(QStringLiteral("units"), Unit{.id = QStringLiteral("u-piece"), .name = QStringLiteral("حبة"),
                                              .nameEn = QStringLiteral("Piece")}.toMap());
    db().insert(QStringLiteral("stock_movements"),
                StockMovement{.itemUnit = QStringLiteral("tea"), .type = QStringLiteral("OUT"), .quantity = 2,
                              .reference = QStringLiteral("Sale 000000007"),
                              .notes = QStringLiteral("Sale to Walk-in customer (حبة)"), .user = *admin.id, .createdAt = march(4)}
                    .toMap());
    // A unit no record names stays as the line named it.
    db().insert(QStringLiteral("stock_movements"),
                StockMovement{.itemUnit = QStringLiteral("rice"), .type = QStringLiteral("OUT"), .quantity = 1,
                              .reference = QStringLiteral("Sale 000000006"),
                              .notes = QStringLiteral("Sale to Huda Salem (صاع)"), .user = *clerk.id, .createdAt = march(3)}
                    .toMap());
    const auto plain = [](QString text) {
        for (const QChar mark : {QChar(0x2066), QChar(0x2067), QChar(0x2068), QChar(0x2069)}) text.remove(mark);
        return text;
    };
    // "Walk-in customer" is the system's phrase and is translated to عميل نقدي; a customer's own
    // name stays in Latin letters inside the Arabic sentence.
    const struct {
        const char* locale;
        const char* notes[2];
        const char* user;
    } cases[] = {
        {"en", {"Sale to Walk-in customer (Piece)", "Sale to Huda Salem (صاع)"}, "System Administrator"},
        {"ar", {"بيع إلى عميل نقدي (حبة)", "بيع إلى Huda Salem (صاع)"}, "مدير النظام"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        auto* screen = open<StockMovementsScreen>("/stock-movements", c.locale);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->rows().size(), 2u);
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(plain(screen->table()->model()->cell(r, Column::ItemColumn).detail), QString::fromUtf8(c.notes[r])) << r;
        EXPECT_EQ(plain(cellText(screen->table(), 0, Column::UserColumn)), QString::fromUtf8(c.user));
        m_window.reset();
    }
}

TEST_F(StockScreensTest, AnEmptyLedgerSaysSoWithBothPageButtonsOff)
{
    auto* screen = open<StockMovementsScreen>("/stock-movements");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->table()->body(), ListTable::Body::Empty);
    EXPECT_TRUE(screen->emptyState()->message().startsWith(QStringLiteral("No movements")));
    EXPECT_EQ(screen->controls()->countBadge()->text(), QStringLiteral("0 movements"));
    EXPECT_EQ(screen->pager()->label()->text(), QStringLiteral("Page 1 of 1"));
    EXPECT_FALSE(screen->pager()->previousButton()->isEnabled());
    EXPECT_FALSE(screen->pager()->nextButton()->isEnabled());
}

// --- the audit -----------------------------------------------------------------------

TEST_F(StockScreensTest, TheAuditShowsDriftFirstAndCountsProductionInItsUnits)
{
    setStock("rice", 10);  // stock never moved
    move("sugar", "IN", 5, march(1), QStringLiteral("Purchase 1"));
    move("sugar", "OUT", 2, march(2), QStringLiteral("Sale 1"));
    move("sugar", "IN", 1, march(3), QStringLiteral("Return 1"));
    storeRaw(QStringLiteral("tea-box"), "IN", 2, march(4), *clerk.id);  // production: two boxes
    // storeRaw left the stock of tea at 0. Two boxes of 12 pieces are 24, so the stock is set to
    // 24 to agree with the ledger; if the audit took the 2 as pieces, tea would drift by 22.
    setStock("tea", 24);
    move("salt", "IN", 3.5, march(5), QStringLiteral("Purchase 2"));
    setStock("salt", 3);  // half a kilo short of its movements

    auto* screen = open<InventoryAuditScreen>("/inventory-audit");
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->allRows().size(), 4u);
    InventoryAuditSummary* summary = screen->summary();
    EXPECT_EQ(summary->itemsValue()->text(), QStringLiteral("4"));
    EXPECT_EQ(summary->driftValue()->text(), QStringLiteral("2"));
    // The total adds sizes without their sign: rice is 10 over and salt 0.5 under, which gives
    // 10.5 and not 9.5.
    EXPECT_EQ(summary->totalValue()->text(), QStringLiteral("10.5"));
    EXPECT_EQ(summary->status(), InventoryAuditSummary::Status::Drift);

    // Drift only, by the stored name: rice (أرز) before salt (ملح).
    const ListTable* table = screen->table();
    struct Row {
        const char* item;
        const char* expected;
        const char* computed;
        const char* drift;
    };
    // Checks the shown rows in full, count first, so that a missing row stops the check before a
    // row that is not there is read. It reads the screen anew at each call and can be used again
    // after a filter change. Expected is the item's stock, computed is what the movements add up
    // to, and the arrow points up when the stock is the larger.
    const auto expectRows = [&](const std::vector<Row>& rows) {
        ASSERT_EQ(screen->shownRows().size(), rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            SCOPED_TRACE(rows[r].item);
            const int row = static_cast<int>(r);
            EXPECT_EQ(cellText(table, row, AuditColumn::ItemColumn), QString::fromUtf8(rows[r].item));
            EXPECT_EQ(cellText(table, row, AuditColumn::ExpectedColumn), QString::fromUtf8(rows[r].expected));
            EXPECT_EQ(cellText(table, row, AuditColumn::ComputedColumn), QString::fromUtf8(rows[r].computed));
            EXPECT_EQ(cellText(table, row, AuditColumn::DriftColumn), QString::fromUtf8(rows[r].drift));
        }
    };
    expectRows({{"Rice", "10", "0", "↑ 10"}, {"Salt", "3", "3.5", "↓ 0.5"}});

    // All items, still by the stored name (أرز, سكر, شاي, ملح).
    QTest::mouseClick(screen->driftOnlyChip(), Qt::LeftButton);
    EXPECT_FALSE(screen->driftOnly());
    expectRows({{"Rice", "10", "0", "↑ 10"}, {"Sugar", "4", "4", "0"}, {"Tea", "24", "24", "0"}, {"Salt", "3", "3.5", "↓ 0.5"}});

    // The search is case-insensitive inside the shown name and works with drift only.
    QTest::keyClicks(screen->search()->input(), QStringLiteral("UG"));
    expectRows({{"Sugar", "4", "4", "0"}});
    QTest::mouseClick(screen->driftOnlyChip(), Qt::LeftButton);
    EXPECT_TRUE(screen->driftOnly());
    // Sugar is the only name with "ug" in it and has no drift, so the two filters together leave
    // nothing.
    EXPECT_EQ(table->body(), ListTable::Body::Empty);
    EXPECT_TRUE(screen->emptyState()->message().startsWith(QStringLiteral("No drift")));
    // The summary counts every item, whatever is shown.
    EXPECT_EQ(summary->itemsValue()->text(), QStringLiteral("4"));

    // Refresh reads again: rice's movements now explain its stock.
    screen->search()->setText(QString());
    // move() raises the stock as well, from 10 to 20, so setStock puts it back to 10. Only the
    // ledger has then changed: it now adds up to 10 too, and rice no longer drifts.
    move("rice", "IN", 10, march(6), QStringLiteral("Purchase 3"));
    setStock("rice", 10);
    QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 3000));
    // The drift-only chip is still on from before, so the three matching items stay hidden and
    // salt is left alone.
    expectRows({{"Salt", "3", "3.5", "↓ 0.5"}});
    EXPECT_EQ(summary->driftValue()->text(), QStringLiteral("1"));
}

TEST_F(StockScreensTest, TheAuditSummaryAndEmptyStatesInEitherLanguage)
{
    // A null allTitle means that there are items to show once the drift-only filter is off, so
    // rows are counted instead of reading the empty text.
    struct Case {
        const char* locale;
        bool withItems;
        const char* items;
        const char* pill;
        const char* driftOnlyTitle;
        const char* allTitle;
    };
    // The order matters: the first two cases empty the items table, and the last inserts rice,
    // sugar, salt and tea under the ids SetUp had used, which needs those rows gone.
    for (const Case& c : {Case{"en", false, "0", "No data", "No drift", "No data\nNo items added yet."},
                          Case{"ar", false, "٠", "لا توجد بيانات", "لا توجد انحرافات", "لا توجد بيانات\nلم يتم إضافة أصناف بعد."},
                          Case{"ar", true, "٤", "متطابق", "لا توجد انحرافات", nullptr}}) {
        SCOPED_TRACE(std::string(c.locale) + (c.withItems ? " with items" : " empty"));
        if (!c.withItems) db().execute(QStringLiteral("DELETE FROM items"));
        else
            db().executeScript(QStringLiteral(
                "INSERT INTO items (id, name, unit, qty) VALUES ('rice', 'أرز', 'k', 0), ('sugar', 'سكر', 'k', 0),"
                " ('salt', 'ملح', 'k', 0), ('tea', 'شاي', 'k', 0);"));
        auto* screen = open<InventoryAuditScreen>("/inventory-audit", c.locale);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->summary()->itemsValue()->text(), QString::fromUtf8(c.items));
        EXPECT_TRUE(screen->summary()->statusPill()->text().endsWith(QString::fromUtf8(c.pill)));
        // The strip writes every figure in one script: no Latin digit beside Arabic-Indic ones.
        if (qstrcmp(c.locale, "ar") == 0) {
            for (const QLabel* label : screen->summary()->findChildren<QLabel*>())
                EXPECT_FALSE(label->text().contains(QRegularExpression(QStringLiteral("[0-9]")))) << label->text().toStdString();
        }
        // Empty in all three cases: without items there is nothing to list, and with four items at
        // stock 0 and no movements nothing drifts.
        EXPECT_EQ(screen->table()->body(), ListTable::Body::Empty);
        EXPECT_TRUE(screen->emptyState()->message().startsWith(QString::fromUtf8(c.driftOnlyTitle)));
        QTest::mouseClick(screen->driftOnlyChip(), Qt::LeftButton);
        if (c.allTitle) {
            EXPECT_EQ(screen->emptyState()->message(), QString::fromUtf8(c.allTitle));
        } else {
            EXPECT_EQ(screen->shownRows().size(), 4u);
        }
        m_window.reset();
    }
}

TEST_F(StockScreensTest, AFailedLoadSaysSoAndKeepsWhatWasShown)
{
    move("rice", "IN", 4, march(1), QStringLiteral("Purchase 1"));
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        const QString message = QString::fromUtf8(std::string(locale) == "en" ? "Error loading data" : "خطأ في تحميل البيانات");
        auto* ledger = open<StockMovementsScreen>("/stock-movements", locale);
        ASSERT_NE(ledger, nullptr);
        ASSERT_EQ(ledger->total(), 1);
        // Renaming the table makes the next read fail in the database itself. The ledger has
        // already loaded its one row, which is what it has to keep.
        db().execute(QStringLiteral("ALTER TABLE stock_movements RENAME TO stock_movements_away"));
        QTest::mouseClick(ledger->controls()->refreshButton(), Qt::LeftButton);
        ASSERT_TRUE(settled(ledger));
        EXPECT_EQ(errors(), QStringList{message});
        EXPECT_EQ(ledger->total(), 1);
        EXPECT_EQ(ledger->rows().size(), 1u);
        // Put back before the audit opens, because the audit's first load has to succeed for it to
        // have rows worth keeping.
        db().execute(QStringLiteral("ALTER TABLE stock_movements_away RENAME TO stock_movements"));

        ASSERT_TRUE(navigator().push(QStringLiteral("/inventory-audit")));
        auto* audit = topAs<InventoryAuditScreen>();
        ASSERT_NE(audit, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !audit->isLoading(); }, 3000));
        ASSERT_EQ(audit->allRows().size(), 4u);
        db().execute(QStringLiteral("ALTER TABLE stock_movements RENAME TO stock_movements_away"));
        // errors() would still find the ledger's message in this window and return two, so the old
        // one is deleted first.
        qDeleteAll(window().findChildren<FloatingMessage*>());
        QTest::mouseClick(audit->refreshButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !audit->isLoading(); }, 3000));
        EXPECT_EQ(errors(), QStringList{message});
        EXPECT_EQ(audit->allRows().size(), 4u);
        // Renamed back once more, so that the Arabic round starts with a table it can read.
        db().execute(QStringLiteral("ALTER TABLE stock_movements_away RENAME TO stock_movements"));
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test
