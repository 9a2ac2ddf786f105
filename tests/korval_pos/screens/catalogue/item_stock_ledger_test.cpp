// From the item form to the stock screens: the opening stock typed in the form, a sale
// and a count typed later are the movements the ledger lists, and the audit finds that
// they explain the stored stock exactly.
#include "products_shop.h"

#include "../../widgets/list_table_probe.h"
#include "korval_pos/screens/catalogue/inventory_audit_screen.h"
#include "korval_pos/screens/catalogue/stock_movements_screen.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/widgets/catalogue/inventory_audit_summary.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/catalogue/item_form.h"
#include "korval_pos/widgets/catalogue/unit_variation_card.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "test_fixtures/standard_chart.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korval::test {
namespace {

// Drives the real item form over a seeded shop with a manager signed in. saveInForm both creates
// an item and recounts an existing one, and returns the id the form closed with, so a test can
// follow one item from the form through a sale to the ledger and the audit.
class ItemStockLedgerTest : public ProductsShop {
protected:
    void SetUp() override
    {
        ProductsShop::SetUp();
        seedStandardChart(service());
        openWindow(QStringLiteral("/device-mode"));
        app().setUser(manager);
    }
    // Types the stock (and, for a new item, its name, category and price) and saves.
    QString saveInForm(std::optional<Item> item, const QString& stock)
    {
        // Stays empty until the form closes and hands over its value, which is how the wait below
        // knows that saving is done.
        std::optional<QVariant> result;
        // Without an item the form creates one and needs a name, category and price. With one,
        // just the stock is retyped and the other fields stay as the form loaded them.
        const bool adding = !item;
        auto* form = new ItemForm(app(), ItemFormStores::of(storesOf(service())), std::move(item));
        window().context().modals.open(form, [&result](const QVariant& r) { result = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isLoading(); }, 2000));
        if (adding) {
            typeText(form->nameField(), QStringLiteral("شاي"));
            form->categoryField()->setCurrentIndex(0);
            // Setting the index from code does not send `activated`, which Qt keeps for a choice
            // made by the user, so it is sent by hand.
            emit form->categoryField()->activated(0);
            // Over the "0.00" the new card shows.
            form->cards().front()->priceField()->selectAll();
            QTest::keyClick(form->cards().front()->priceField(), Qt::Key_Backspace);
            typeText(form->cards().front()->priceField(), QStringLiteral("10"));
        }
        // When an item is edited the field already shows its stock. Typing 8 beside a remaining 4
        // could read as 48, so the old number is selected and deleted first.
        form->stockField()->selectAll();
        QTest::keyClick(form->stockField(), Qt::Key_Backspace);
        typeText(form->stockField(), stock);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 2000));
        // The id of the saved item, or an empty text if the form never closed, which the caller's
        // assertions catch.
        return result ? result->toString() : QString();
    }
};

TEST_F(ItemStockLedgerTest, OpeningStockASaleAndACountShowInTheLedgerAndTheAuditFindsNoDrift)
{
    const QString id = saveInForm(std::nullopt, QStringLiteral("5"));
    ASSERT_FALSE(id.isEmpty());
    const Item tea = *service().itemHelper->findItemById(id);
    ASSERT_EQ(tea.qty, 5);

    // One piece sold at the till.
    const Outcome<Sell> sold = service().salesHelper->createSale(
        cashier, Sell{.user = *cashier.id, .userName = cashier.name, .type = QStringLiteral("Cash"), .cash = 11.5,
                      .total = 11.5,
                      .items = {SellItem{.item = id, .name = tea.name, .unit = tea.unit, .unitName = piece.name,
                                         .qty = 1, .price = 10, .tax = 1.5}}});
    ASSERT_TRUE(sold);
    // 5 - 1 = 4: the sale has already reduced the stored stock, and the count below starts from
    // there.
    ASSERT_EQ(service().itemHelper->findItemById(id)->qty, 4);

    // The shelf is counted: 8, four more than the 4 left.
    ASSERT_EQ(saveInForm(service().itemHelper->findItemById(id), QStringLiteral("8")), id);
    ASSERT_EQ(service().itemHelper->findItemById(id)->qty, 8);

    ASSERT_TRUE(navigator().push(QStringLiteral("/stock-movements")));
    auto* ledger = topAs<StockMovementsScreen>();
    ASSERT_NE(ledger, nullptr);
    // Waits for the number of rows as well as for loading: opening stock, sale and count make
    // three movements.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ledger->isLoading() && ledger->total() == 3; }, 3000));
    // Quantities are written without a sign and the type gives the direction. The count appears as
    // "In" 4, the difference 8 - 4, and not as the 8 that was typed.
    struct Row {
        const char* type;
        const char* quantity;
        QString reference;
    };
    // Newest first.
    const Row want[] = {{"In", "4", QStringLiteral("Stock adjustment")},
                        {"Out", "1", QStringLiteral("Sale ") + sold->invoiceNo},
                        {"In", "5", QStringLiteral("Opening stock")}};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const Row& w = want[r];
        EXPECT_EQ(cellText(ledger->table(), r, StockMovementsScreen::TypeColumn), QString::fromUtf8(w.type));
        EXPECT_EQ(cellText(ledger->table(), r, StockMovementsScreen::ItemColumn), QStringLiteral("شاي"));
        EXPECT_EQ(cellText(ledger->table(), r, StockMovementsScreen::QuantityColumn), QString::fromUtf8(w.quantity));
        EXPECT_EQ(cellText(ledger->table(), r, StockMovementsScreen::ReferenceColumn), w.reference);
    }

    ASSERT_TRUE(navigator().push(QStringLiteral("/inventory-audit")));
    auto* audit = topAs<InventoryAuditScreen>();
    ASSERT_NE(audit, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !audit->isLoading(); }, 3000));
    // One item was created, so the audit has one row, and the `front()` calls below are valid.
    ASSERT_EQ(audit->allRows().size(), 1u);
    EXPECT_EQ(audit->summary()->driftValue()->text(), QStringLiteral("0"));
    // Both figures must be 8. The movements give 5 - 1 + 4 = 8, which equals the stored stock, so
    // the drift is 0.
    EXPECT_EQ(audit->allRows().front().expected, 8);
    EXPECT_EQ(audit->allRows().front().computed, 8);
    EXPECT_EQ(audit->summary()->totalValue()->text(), QStringLiteral("0"));
    EXPECT_EQ(audit->summary()->status(), InventoryAuditSummary::Status::Matched);
}

}  // namespace
}  // namespace korval::test
