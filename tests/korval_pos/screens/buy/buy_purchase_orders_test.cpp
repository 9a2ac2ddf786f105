// "Purchase Order" on a cart in a real window over the buy shop: a cart with lines is
// stored as an order (nothing posted), its document is read back, and the cart empties
// only when the view closes; an empty cart is filled from a picked order with the
// catalogue's items, leaving out lines whose item is gone.
#include "buy_shop_fixture.h"
#include "../../../pdf_probe.h"

#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/main_window.h"
#include "korval_pos/screens/buy/buy_purchase_orders.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_order_helper.h"
#include "korval_pos/services/printing/printer_program.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/buy/purchase_order_list_dialog.h"
#include "korval_pos/widgets/buy/purchase_order_save_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/dialogs/view_invoice.h"
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/buy_cart.h"
#include "korval_shared/models/purchase_order.h"
#include "korval_shared/utils/extensions.h"

#include <QDate>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace korval::test {
namespace {

// Reports a default PrintRun without running anything; the tests here need a program in place but
// no paper.
class NoProgram final : public PrinterProgram {
public:
    PrintRun print(const QString&, const QString&) override { return PrintRun{}; }
};

// Runs the purchase order flow without the buy screen: a bare host widget, a cart owned by the
// fixture, and a recorder for the two things the flow reports back, cart changes and alert cards.
class BuyPurchaseOrdersTest : public BuyShopFixture {
protected:
    void SetUp() override
    {
        // The base comes first, then the printing program before the window is built, and the
        // signed-in user before the object that saves in their name.
        BuyShopFixture::SetUp();
        printerProgram = &program;
        startWindow();
        app().setUser(buyer);
        window().resize(1366, 768);
        window().show();
        host = new QWidget(&window());
        host->show();
        stores.emplace(storesOf(service()));
        // The callback counts how often the flow says it changed the cart; the tests' own edits of
        // the cart do not pass through it.
        orders = std::make_unique<BuyPurchaseOrders>(*host, app(), window().modals(), *stores, *m_services.printing, cart,
                                                     [this] { ++changes; });
        // Put up after the window, so that it takes the alerts instead of the window's own
        // presenter.
        presenter.emplace([this](const MessageData& m, bool isError) { cards.push_back({m, isError}); });
    }
    void TearDown() override
    {
        // Destroyed while the window, its host and the stores it was given still exist; the base
        // tear-down comes last.
        orders.reset();
        presenter.reset();
        // Work still on the pool threads gets up to 10 s to end before the base tear-down.
        QThreadPool::globalInstance()->waitForDone(10000);
        BuyShopFixture::TearDown();
    }
    // One more line of the unit, as the buy screen adds it.
    void add(const char* unitId, double qty)
    {
        // "coffee-cup" belongs to item "coffee": the part before the dash is the item's id.
        // addUnit returns the line's index, which setQuantity then takes, so the quantity is set
        // and not added to.
        const QString unit = QString::fromLatin1(unitId);
        const std::optional<Item> item = service().itemHelper->findItemById(unit.section(QLatin1Char('-'), 0, 0));
        ASSERT_TRUE(item);
        for (const ItemUnit& u : item->units)
            if (u.id == unit) cart.setQuantity(cart.addUnit(*item, u), qty);
    }
    // Waits up to 3 s for a card of class T on top. A timeout is recorded as a failure but does
    // not stop the test, so callers check for null before using the result.
    template <class T>
    T* top()
    {
        T* card = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (card = qobject_cast<T*>(window().modals().topCard())) != nullptr; }, 3000));
        return card;
    }
    void waitClosed() { EXPECT_TRUE(QTest::qWaitFor([&] { return !window().modals().isOpen(); }, 3000)); }
    QString lastMessage()
    {
        const auto messages = window().findChildren<FloatingMessage*>();
        return messages.isEmpty() ? QString() : messages.back()->text();
    }
    // The number expected for the day's n-th order: on 5 March 2024 numbered(1) is
    // PO-20240305-0001, padded to four digits.
    static QString numbered(int n)
    {
        return QStringLiteral("PO-%1-%2").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))).arg(n, 4, 10, QLatin1Char('0'));
    }
    // What a purchase order must never touch.
    std::vector<Json> untouched()
    {
        // Whole rows for the device, each item's quantity, and only row counts for the tables a
        // posting would add to. A test takes this before and after its steps and compares the two.
        std::vector<Json> out = db().query(QStringLiteral("SELECT * FROM device"));
        for (const Json& row : db().query(QStringLiteral("SELECT id, qty FROM items ORDER BY id"))) out.push_back(row);
        for (const char* table : {"stock_movements", "journal_entries", "sync_queue", "purchases"})
            out.push_back(*db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QString::fromLatin1(table)));
        return out;
    }
    // Saves the cart through the dialog and leaves the document's view open.
    ViewInvoice* saveThroughDialog()
    {
        // Needs a cart with lines, as an empty one brings up the list instead. Returns null when
        // either card fails to appear.
        orders->run();
        auto* dialog = top<PurchaseOrderSaveDialog>();
        if (!dialog) return nullptr;
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        return top<ViewInvoice>();
    }
    // Opens the list and picks the newest order.
    void loadNewest()
    {
        orders->run();
        auto* list = top<PurchaseOrderListDialog>();
        ASSERT_TRUE(list);
        // Waiting for the height as well as for the card keeps the click at (20, 20) inside it; a
        // card not yet laid out could be smaller than that.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->cards().empty() && list->cards().front()->height() > 40; }, 3000));
        QTest::mouseClick(list->cards().front(), Qt::LeftButton, {}, QPoint(20, 20));
        waitClosed();
    }
    // Stores straight through the helper, without a dialog. Discount, tax and total stay at their
    // defaults, so only the lines and the supplier mean anything when the order is loaded.
    PurchaseOrder storeOrder(std::vector<PurchaseOrderItem> lines, std::optional<QString> supplier)
    {
        PurchaseOrder order;
        order.user = *buyer.id;
        order.userName = buyer.name;
        order.supplier = std::move(supplier);
        order.items = std::move(lines);
        order.createdAt = DateTime::now();
        return *service().purchaseOrderHelper->createOrder(buyer, order);
    }
    // The item's id also serves as the stored name, so a cart line reading "Tea" can only have
    // come from the catalogue.
    static PurchaseOrderItem ordered(const char* item, const char* unit, double qty, double price, double tax)
    {
        return {.item = QString::fromLatin1(item), .name = QString::fromLatin1(item), .unit = QString::fromLatin1(unit),
                .unitName = QStringLiteral("Piece"), .qty = qty, .price = price, .tax = tax};
    }

    struct Card {
        MessageData data;
        bool isError;
    };
    NoProgram program;
    BuyCart cart;
    QWidget* host = nullptr;
    std::optional<Stores> stores;
    std::unique_ptr<BuyPurchaseOrders> orders;
    int changes = 0;
    std::vector<Card> cards;
    std::optional<AlertStack::PresenterScope> presenter;
};

// Goes through cancel, save, print and a second save on one fixture; the later steps build on the
// order stored earlier.
TEST_F(BuyPurchaseOrdersTest, TheCartIsStoredAsANumberedOrderAndEmptiedOnlyWhenTheDocumentCloses)
{
    add("tea-piece", 2);
    add("coffee-cup", 3);
    cart.supplier = supplierGulf;
    cart.discountText = QStringLiteral("10.00");
    const std::vector<BuyItem> lines = cart.items;
    const std::vector<Json> before = untouched();

    // Cancel leaves the cart as it was.
    orders->run();
    auto* dialog = top<PurchaseOrderSaveDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->supplierPicker()->field()->text(), supplierGulf.name);
    // Two lines, although the quantities add up to five.
    EXPECT_EQ(dialog->itemsText(), QStringLiteral("2"));
    EXPECT_EQ(dialog->totalText(), QString::number(cart.totalPrice(), 'f', 2));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    waitClosed();
    EXPECT_EQ(cart.items, lines);
    ASSERT_TRUE(cart.supplier);
    EXPECT_EQ(cart.supplier->id, supplierGulf.id);
    EXPECT_EQ(cart.discountText, QStringLiteral("10.00"));
    EXPECT_TRUE(service().purchaseOrderHelper->findOrders().empty());

    ViewInvoice* view = saveThroughDialog();
    ASSERT_TRUE(view);
    EXPECT_EQ(lastMessage(), QStringLiteral("✓  Purchase Order ") + numbered(1) + QStringLiteral(" Saved successfully"));
    const std::vector<PurchaseOrder> stored = service().purchaseOrderHelper->findOrders();
    ASSERT_EQ(stored.size(), 1u);
    const PurchaseOrder& order = stored[0];
    // Still number 1: the cancelled dialog used none up.
    EXPECT_EQ(order.orderNo, numbered(1));
    EXPECT_EQ(order.supplier, supplierGulf.id);
    EXPECT_DOUBLE_EQ(order.discount, 10.0);
    EXPECT_DOUBLE_EQ(order.tax, cart.taxAmount());
    EXPECT_DOUBLE_EQ(order.total, cart.totalPrice());
    ASSERT_EQ(order.items.size(), 2u);
    EXPECT_EQ(order.items[0].unit, QStringLiteral("coffee-cup"));  // in cart order, newest first
    EXPECT_EQ(order.items[1].unit, QStringLiteral("tea-piece"));
    EXPECT_DOUBLE_EQ(order.items[1].qty, 2);
    // 115.00 a piece with 15 % in it: 115 / 1.15 = 100 before tax and 15 of tax.
    EXPECT_NEAR(order.items[1].price, 100, 1e-9);
    EXPECT_NEAR(order.items[1].tax, 15, 1e-9);

    // The document names the order, its lines and the total, under its own name.
    EXPECT_EQ(QFileInfo(view->file()).fileName(), QStringLiteral("purchase_order.pdf"));
    EXPECT_TRUE(view->actionButton()->text().contains(CommonTexts::of().print()));
    const QString printed = PdfProbe::fromFile(view->file()).text();
    EXPECT_TRUE(printed.contains(numbered(1)));
    EXPECT_TRUE(PdfProbe::reads(printed, DoubleActions::formatCurrency(order.total))) << printed.toStdString();
    EXPECT_TRUE(PdfProbe::reads(printed, QStringLiteral("230.00"))) << printed.toStdString();  // the tea line with its VAT: 2 × 115.00

    EXPECT_EQ(cart.items.size(), 2u);  // still there while the document is shown
    EXPECT_EQ(changes, 0);

    // Printing (which closes the view) without a primary printer says so on a card.
    QTest::mouseClick(view->actionButton(), Qt::LeftButton);
    waitClosed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cards.empty(); }, 5000));
    EXPECT_TRUE(cards.back().isError);
    EXPECT_EQ(cards.back().data.message, ShellTexts::of().printNoPrimary());
    EXPECT_TRUE(cart.items.empty());
    EXPECT_FALSE(cart.supplier);
    EXPECT_EQ(cart.discountAmount(), 0);
    // One call for the whole emptying, and none while the document was open.
    EXPECT_EQ(changes, 1);
    // Saving and printing an order left the stock, the device row and the posting tables as they
    // were.
    EXPECT_EQ(untouched(), before);

    add("cake-piece", 1);
    view = saveThroughDialog();
    ASSERT_TRUE(view);
    EXPECT_TRUE(lastMessage().contains(numbered(2)));
    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    waitClosed();
}

// Each loaded line goes on top of the one before, so the stored order tea, coffee, yogurt reads
// yogurt, coffee, tea in the cart.
TEST_F(BuyPurchaseOrdersTest, LoadingPutsTheLinesOnTopInReverseWithTheirItemsAndTheSupplier)
{
    const PurchaseOrder order = storeOrder({ordered("tea", "tea-piece", 2, 100, 15), ordered("coffee", "coffee-cup", 1, 20, 3),
                                            ordered("yogurt", "yogurt-cup", 4, 20, 0)},
                                           supplierNajd.id);
    loadNewest();
    ASSERT_EQ(cart.items.size(), 3u);
    EXPECT_EQ(cart.items[0].unit, QStringLiteral("yogurt-cup"));
    EXPECT_EQ(cart.items[1].unit, QStringLiteral("coffee-cup"));
    EXPECT_EQ(cart.items[2].unit, QStringLiteral("tea-piece"));
    EXPECT_EQ(cart.items[2].nameEn, QStringLiteral("Tea"));
    ASSERT_TRUE(cart.supplier);
    EXPECT_EQ(cart.supplier->id, supplierNajd.id);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(lastMessage(), QStringLiteral("✓  Loaded successfully"));
    EXPECT_TRUE(cards.empty());
    // The item's rate came with the line: a new price is taxed at 15 %.
    ASSERT_TRUE(cart.setPrice(2, 200));
    EXPECT_NEAR(cart.items[2].tax, 30, 1e-9);
    EXPECT_TRUE(service().purchaseOrderHelper->findOrder(*order.id));  // loading keeps it stored
}

// The order names a supplier no account has, and one of its two items is deleted after it was
// stored. What can be loaded still is, and the gap is reported as a warning beside the success
// message.
TEST_F(BuyPurchaseOrdersTest, LinesOfItemsNoLongerInTheCatalogueAreLeftOutAndAGoneSupplierKeepsTheCartsOwn)
{
    storeOrder({ordered("tea", "tea-piece", 1, 100, 15), ordered("cake", "cake-piece", 2, 5, 0.75)},
               QStringLiteral("sup-gone"));
    service().itemHelper->applyServerDelete(QStringLiteral("cake"));
    cart.supplier = supplierGulf;
    loadNewest();
    ASSERT_EQ(cart.items.size(), 1u);
    EXPECT_EQ(cart.items[0].unit, QStringLiteral("tea-piece"));
    ASSERT_TRUE(cart.supplier);
    EXPECT_EQ(cart.supplier->id, supplierGulf.id);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_FALSE(cards[0].isError);  // the orange warning
    EXPECT_EQ(cards[0].data.message, QStringLiteral("Items no longer in the catalogue were left out: 1"));
    EXPECT_EQ(lastMessage(), QStringLiteral("✓  Loaded successfully"));
}

// Two failures, one after the order is stored and one before anything reaches the cart; both must
// leave the cart alone.
TEST_F(BuyPurchaseOrdersTest, FailuresAreShownWithTheirContextAndLeaveTheCartAsItWas)
{
    // Saved, but its document cannot be written without the device record.
    add("tea-piece", 1);
    const std::vector<BuyItem> lines = cart.items;
    // The order itself is stored without the device; the failure comes with the document, so no
    // view opens and the cart keeps its lines.
    app().setDevice(std::nullopt);
    orders->run();
    auto* dialog = top<PurchaseOrderSaveDialog>();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    waitClosed();
    EXPECT_EQ(lastMessage(), QStringLiteral("Failed to save purchase order"));
    EXPECT_EQ(cart.items, lines);
    // The order stays stored although the message speaks of a failed save.
    EXPECT_EQ(service().purchaseOrderHelper->findOrders().size(), 1u);

    // The catalogue cannot be read while loading.
    cart.reset();
    // Orders are still listed without this table, so the failure arises only once the picked
    // order's items are looked up.
    db().execute(QStringLiteral("DROP TABLE item_units"));
    loadNewest();
    EXPECT_EQ(lastMessage(), QStringLiteral("Failed to load purchase order"));
    EXPECT_TRUE(cart.items.empty());
    // Covers both halves: neither failure reports a changed cart, and the test's own reset() does
    // not count.
    EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace korval::test
