// The purchase order save dialog over the buy shop: the suppliers it offers, the order
// it stores from the cart it is given, and a refusal of a user who may not buy.
#include "../../screens/buy/buy_shop_fixture.h"

#include "korval_pos/l10n/buy_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/main_window.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_order_helper.h"
#include "korval_pos/widgets/buy/purchase_order_save_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/buy_cart.h"

#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Builds cart lines from the shop's own items, opens the dialog with them and compares the stored
// order with what was passed in. fiveOfEach() fills a real BuyCart, so the lines carry the prices
// and taxes the cart gives them, and open() hands them over with totals and an optional supplier.
// A successful save puts the stored order in answers; a refused one leaves answers empty and the
// dialog on top. The save is done when the click returns, so no test waits for it.
class PurchaseOrderSaveDialogTest : public BuyShopFixture {
protected:
    void SetUp() override
    {
        BuyShopFixture::SetUp();
        startWindow();
        app().setUser(buyer);
        window().resize(1366, 768);
        window().show();
    }
    // The totals are separate arguments and need not agree with the lines. An empty supplier opens
    // the dialog with none chosen.
    PurchaseOrderSaveDialog* open(std::vector<BuyItem> lines, double tax, double discount, double total,
                                  std::optional<Account> supplier)
    {
        answers.clear();
        return PurchaseOrderSaveDialog::ask(window().modals(), app(), *service().purchaseOrderHelper, service().ledger(),
                                            std::move(lines), tax, discount, total, std::move(supplier),
                                            [this](std::optional<PurchaseOrder> o) { answers.push_back(o); });
    }
    // Cart lines of five of each unit, newest first.
    std::vector<BuyItem> fiveOfEach(std::initializer_list<const char*> units)
    {
        BuyCart cart;
        for (const char* unit : units) {
            const QString id = QString::fromLatin1(unit);
            // The item id is the part of the unit id before the first dash: "tea-piece" gives
            // "tea". The result is used unchecked, so the names passed in must belong to items of
            // the shop.
            const std::optional<Item> item = service().itemHelper->findItemById(id.section(QLatin1Char('-'), 0, 0));
            // addUnit() returns the line for this unit, which then gets quantity 5. A unit id that
            // matches none of the item's units adds no line, and the result is shorter than the
            // list of names.
            for (const ItemUnit& u : item->units)
                if (u.id == id) cart.setQuantity(cart.addUnit(*item, u), 5);
        }
        return cart.items;
    }
    QString lastMessage()
    {
        const auto messages = window().findChildren<FloatingMessage*>();
        return messages.isEmpty() ? QString() : messages.back()->text();
    }

    std::vector<std::optional<PurchaseOrder>> answers;
};

TEST_F(PurchaseOrderSaveDialogTest, OffersSuppliersOnlyAndStoresTheOrderWithTheCartAsGiven)
{
    const std::vector<BuyItem> lines = fiveOfEach({"tea-piece", "yogurt-cup"});
    // Amounts chosen by hand, so the checks below show that the order keeps them as given and does
    // not work them out from the lines.
    PurchaseOrderSaveDialog* dialog = open(lines, 33.9, 7.19, 1234.5, supplierNajd);
    EXPECT_EQ(dialog->title(), BuyTexts::of().orderSaveTitle());
    QStringList offered;
    for (const Account& a : dialog->suppliers()) offered << a.name;
    // The comparison fixes the order too: Gulf comes before Najd.
    EXPECT_EQ(offered, (QStringList{supplierGulf.name, supplierNajd.name}));  // no customers
    EXPECT_EQ(dialog->supplierPicker()->field()->text(), supplierNajd.name);
    // Five of each of two units make ten pieces, but the count shown is 2.
    EXPECT_EQ(dialog->itemsText(), QStringLiteral("2"));  // lines, not quantities
    EXPECT_EQ(dialog->totalText(), QStringLiteral("1234.50"));

    // Blanks in front and behind must be gone from the stored note.
    QTest::keyClicks(dialog->notesField(), QStringLiteral("  deliver on Monday "));

    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // A single answer shows that one click saves once and reports once.
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0]);
    const std::vector<PurchaseOrder> stored = service().purchaseOrderHelper->findOrders();
    ASSERT_EQ(stored.size(), 1u);
    const PurchaseOrder& o = stored[0];
    EXPECT_EQ(*answers[0], o);  // the caller gets the order as stored
    // The first order of the day gets 0001 after today's date.
    EXPECT_EQ(o.orderNo, QStringLiteral("PO-") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                             QStringLiteral("-0001"));
    EXPECT_EQ(lastMessage(), QStringLiteral("✓  ") + BuyTexts::of().orderSaved(o.orderNo));
    EXPECT_EQ(o.supplier, supplierNajd.id);
    EXPECT_EQ(o.supplierName, supplierNajd.name);
    EXPECT_EQ(o.supplierTaxNo, supplierNajd.taxNo);
    EXPECT_EQ(o.user, *buyer.id);
    EXPECT_EQ(o.userName, buyer.name);
    EXPECT_DOUBLE_EQ(o.tax, 33.9);
    EXPECT_DOUBLE_EQ(o.discount, 7.19);
    EXPECT_DOUBLE_EQ(o.total, 1234.5);
    EXPECT_EQ(o.notes, QStringLiteral("deliver on Monday"));
    // Checked before the loop, which reads both lists by the same index.
    ASSERT_EQ(o.items.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        // Each line must point to the order it was stored with, whose id exists only after saving.
        EXPECT_EQ(o.items[i].orderId, *o.id);
        EXPECT_EQ(o.items[i].item, lines[i].item);
        EXPECT_EQ(o.items[i].unit, lines[i].unit);
        EXPECT_DOUBLE_EQ(o.items[i].qty, 5);
        // Price and tax pass through arithmetic and storage, so a difference of up to 1e-9 is
        // accepted.
        EXPECT_NEAR(o.items[i].price, lines[i].price, 1e-9);
        EXPECT_NEAR(o.items[i].tax, lines[i].tax, 1e-9);
        // An order line is stored with rate 0 even though it carries its tax as an amount.
        EXPECT_DOUBLE_EQ(o.items[i].taxPerc, 0);
        EXPECT_DOUBLE_EQ(o.items[i].discount, 0);
    }
}

TEST_F(PurchaseOrderSaveDialogTest, AUserWhoMayNotBuyIsRefusedAndTheDialogStaysOpen)
{
    // Takes the place of the buyer signed in by SetUp(). This user may sell but not buy, so the
    // refusal must name "buy".
    app().setUser(addUser(QStringLiteral("Cashier"), QStringLiteral("cashier"), QStringLiteral("pass1"), {QStringLiteral("sell")}));
    PurchaseOrderSaveDialog* dialog = open(fiveOfEach({"coffee-cup"}), 15, 0, 115, std::nullopt);
    // The button can still be pressed by such a user; the refusal comes at saving, not at opening.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(lastMessage().endsWith(refusalText(Refusal{RefusalCode::MissingRole, {QStringLiteral("buy")}})))
        << lastMessage().toStdString();
    // No answer may be given, since the dialog stays open for another try.
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(window().modals().topCard(), dialog);
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    // The refusal must come before anything is written, so no order may be left behind.
    EXPECT_TRUE(service().purchaseOrderHelper->findOrders().empty());
}

}  // namespace
}  // namespace korval::test
