// Pictures of the stock ledger and the inventory audit in both languages at 1366 × 768,
// for a person to look at (see screenshot_support.h for where they go).
#include "../screenshot_support.h"
#include "../shell_fixture.h"

#include "korval_pos/screens/catalogue/inventory_audit_screen.h"
#include "korval_pos/screens/catalogue/stock_movements_screen.h"
#include "korval_pos/services/helpers/catalogue/stock_ledger.h"
#include "test_fixtures/shop_owner.h"

#include <string_view>

namespace korval::test {
namespace {

// Seeds five items with a short history of purchases, sales and corrections, then opens the ledger
// and the audit over it once per language and saves what each window shows. SetUp writes the items
// first, then the movements, then overrides some quantities, and that order matters because the
// overrides must be the last word on the stock. The test body relies on the totals that seed
// produces, so a change to the seed changes the expected counts too. The clerk made in SetUp is
// both the user named on the movements and the one signed in for the pictures.
class StockScreenshotsTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();
        clerk = addUser(QStringLiteral("Amal Hassan"), QStringLiteral("amal"), QStringLiteral("pw"),
                        {QStringLiteral("inventoryManage")});
        // Each item starts at zero, so its stock comes from the movements below. The closing
        // UPDATE has no WHERE and must follow the INSERT to reach all five items.
        db().executeScript(QStringLiteral(
            "INSERT INTO items (id, name, nameEn, unit, qty) VALUES"
            " ('rice', 'أرز بسمتي', 'Basmati rice', 'rice-kg', 0), ('sugar', 'سكر', 'Sugar', 'sugar-kg', 0),"
            " ('salt', 'ملح', 'Salt', 'salt-kg', 0), ('tea', 'شاي أخضر', 'Green tea', 'tea-piece', 0),"
            " ('oil', 'زيت زيتون', 'Olive oil', 'oil-l', 0);"
            "INSERT INTO item_units (id, item, name, nameEn, qty) VALUES ('tea-box', 'tea', 'علبة', 'Box', 12);"
            "INSERT INTO units (id, name, nameEn) VALUES ('u-kg', 'كيلو', 'Kilogram'), ('u-piece', 'حبة', 'Piece');"
            "UPDATE items SET lowStockThreshold = 0, qtyReminderEnabled = 0;"));
        // Numbers the movements from 1 to 11, giving each its own date and picking out the last
        // one for its note.
        int day = 1;
        for (const auto& [item, type, quantity, reference] :
             std::vector<std::tuple<const char*, const char*, double, const char*>>{
                 {"rice", "IN", 50, "Purchase 000000012"}, {"sugar", "IN", 40, "Purchase 000000012"},
                 {"tea", "IN", 120, "Purchase 000000013"}, {"rice", "OUT", 2.5, "Sale 000000101"},
                 {"sugar", "OUT", 1, "Sale 000000101"},    {"oil", "IN", 24, "Opening stock"},
                 {"tea", "OUT", 3, "Sale 000000102"},      {"rice", "OUT", 1.25, "Sale 000000103"},
                 {"salt", "IN", 10, "Stock adjustment"},   {"sugar", "OUT", 0.75, "Sale 000000104"},
                 {"oil", "OUT", 2, "Purchase Return 000000002"}}) {
            // The hour is 9 + day % 8, so it stays between 9 and 16: day 7 gives 16:15 and day 8
            // gives 9:15. A failed assertion here ends SetUp, and the test body is then not run.
            ASSERT_TRUE(service().stockLedger().moveStock(shopOwner(), StockMovement{
                .itemUnit = QString::fromLatin1(item),
                .type = QString::fromLatin1(type),
                .quantity = quantity,
                .reference = QString::fromLatin1(reference),
                // A sale's notes name the unit its line was sold in, as the line named it.
                .notes = day == 11 ? std::optional(QStringLiteral("Leaking bottles"))
                         : std::string_view(reference).starts_with("Sale ")
                             ? std::optional(QStringLiteral("Sale to Walk-in customer (%1)")
                                                 .arg(QString::fromUtf8(std::string_view(item) == "tea" ? "حبة" : "كيلو")))
                             : std::nullopt,
                .user = *clerk.id,
                .createdAt = *DateTime::local(2025, 11, day, 9 + day % 8, 15, 0)}));
            ++day;
        }
        // A production run of two boxes, and two stocks that drifted.
        db().insert(QStringLiteral("stock_movements"),
                    StockMovement{.itemUnit = QStringLiteral("tea-box"), .type = QStringLiteral("IN"), .quantity = 2,
                                  .reference = QStringLiteral("Production 7"), .user = *clerk.id,
                                  .createdAt = *DateTime::local(2025, 11, 12, 8, 0, 0)}
                        .toMap());
        // The box movement was inserted straight into the table, so tea's quantity is set by hand
        // to agree with its history: 120 - 3 + 2 × 12 = 141.
        db().execute(QStringLiteral("UPDATE items SET qty = 141 WHERE id = 'tea'"));
        // Rice moved 50 - 2.5 - 1.25 = 46.25, so 48 leaves 1.75 too many for the audit to show.
        db().execute(QStringLiteral("UPDATE items SET qty = 48 WHERE id = 'rice'"));
        // Salt moved 10, so 9.5 is half a unit short, a difference in the other direction.
        db().execute(QStringLiteral("UPDATE items SET qty = 9.5 WHERE id = 'salt'"));
    }
    User clerk;
};

TEST_F(StockScreenshotsTest, LedgerAndAuditInBothLanguages)
{
    for (const char* code : {"en", "ar"}) {
        // Set before the window is opened, so the screen is built in this language from the start.
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        for (const char* route : {"/stock-movements", "/inventory-audit"}) {
            openWindow(QStringLiteral("/device-mode"));
            window().resize(kScreen);
            app().setUser(clerk);
            ASSERT_TRUE(navigator().push(QString::fromLatin1(route)));
            QTest::qWait(900);  // loaded, and the entrance has played
            // The cast gives null when the other screen is on top, so each route runs just the
            // check meant for it.
            if (auto* ledger = topAs<StockMovementsScreen>()) {
                // Eleven movements from the loop plus the production run.
                EXPECT_EQ(ledger->total(), 12);
            }
            if (auto* audit = topAs<InventoryAuditScreen>()) {
                // One row for each item; the tea box adds no row of its own.
                EXPECT_EQ(audit->allRows().size(), 5u);
            }
            // route + 1 skips the leading slash, which leaves "stock-movements" or
            // "inventory-audit" as the picture's name.
            EXPECT_TRUE(saveScreenshot(window(), QString::fromLatin1(route + 1), QString::fromLatin1(code)));
            // Drops this window so that the next route or language starts from a fresh one.
            m_window.reset();
        }
    }
}

}  // namespace
}  // namespace korval::test
