// Pictures of the purchase order dialogs at 1366 × 768 in both languages: saving a
// cart of three lines for a supplier, and the list of stored orders.
#include "buy_shop_fixture.h"

#include "../screenshot_support.h"
#include "korval_pos/main_window.h"
#include "korval_pos/screens/buy/buy_purchase_orders.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/printing/printer_program.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/buy/purchase_order_list_dialog.h"
#include "korval_pos/widgets/buy/purchase_order_save_dialog.h"
#include "korval_pos/widgets/dialogs/view_invoice.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/buy_cart.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Answers a print with a default PrintRun and starts nothing, so no click in these dialogs can
// reach a real printer.
class NoProgram final : public PrinterProgram {
public:
    PrintRun print(const QString&, const QString&) override { return PrintRun{}; }
};

class BuyPurchaseOrdersScreenshotsTest : public BuyShopFixture {};

// Each language gets a fresh window and cart, saves one order per supplier, then opens the list on
// the emptied cart: run() shows the save dialog when the cart has lines and the list when it has
// none.
TEST_F(BuyPurchaseOrdersScreenshotsTest, SaveAndListDialogsInBothLanguages)
{
    NoProgram program;
    std::size_t stored = 0;  // the shop keeps the first language's orders too
    const Stores stores = storesOf(service());
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        const QString code16 = QString::fromLatin1(code);
        // Set before the window opens, so that its texts are built in this language.
        settings().setString(QStringLiteral("locale"), code16);
        printerProgram = &program;
        openWindow(QStringLiteral("/home"));
        app().setUser(buyer);
        window().resize(kScreen);
        auto* host = new QWidget(&window());
        host->show();
        // Not part of the window's tree: the window is reset at the end of the pass, while this
        // cart is still alive for the object that works on it.
        BuyCart cart;
        // The screen's child, as on the buy screen.
        auto* orders = new BuyPurchaseOrders(*host, app(), window().modals(), stores, *m_services.printing, cart, {});
        ModalHost& modals = window().modals();
        const auto top = [&]() { return modals.topCard(); };
        for (const Account& supplier : {supplierGulf, supplierNajd}) {
            for (const char* unitId : {"tea-box", "coffee-cup", "yogurt-cup"}) {
                const QString unit = QString::fromLatin1(unitId);
                // The item's id is the part of the unit's id before the dash: "tea-box" gives
                // "tea".
                const std::optional<Item> item = service().itemHelper->findItemById(unit.section(QLatin1Char('-'), 0, 0));
                for (const ItemUnit& u : item->units)
                    if (u.id == unit) cart.setQuantity(cart.addUnit(*item, u), 4);
            }
            cart.supplier = supplier;
            cart.discountText = QStringLiteral("25.00");
            orders->run();
            PurchaseOrderSaveDialog* save = nullptr;
            // The wait gives the card time to come up and also fills the pointer used below.
            ASSERT_TRUE(QTest::qWaitFor([&] { return (save = qobject_cast<PurchaseOrderSaveDialog*>(top())) != nullptr; }, 3000));
            // Even on the first supplier of each pass (0, then 2), so each language gets one
            // picture of the save dialog.
            if (stored % 2 == 0) {
                QTest::qWait(PurchaseOrderSaveDialog::kFadeMs + 200);
                EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("purchase-order-save"), code16));
            }
            QTest::mouseClick(save->saveButton(), Qt::LeftButton);
            ViewInvoice* view = nullptr;
            // Closing this view empties the cart, so the next supplier starts with no lines and
            // the run() after the loop gets the list.
            ASSERT_TRUE(QTest::qWaitFor([&] { return (view = qobject_cast<ViewInvoice*>(top())) != nullptr; }, 3000));
            QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !modals.isOpen(); }, 3000));
            ++stored;
        }
        orders->run();
        PurchaseOrderListDialog* list = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (list = qobject_cast<PurchaseOrderListDialog*>(top())) != nullptr; }, 3000));
        // Two orders after English, four after Arabic, as the stored orders outlive the window.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->cards().size() == stored; }, 3000));
        QTest::qWait(300);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("purchase-order-list"), code16));
        list->closeButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !modals.isOpen(); }, 3000));
        // Takes the host down with the window before the next pass opens its own.
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test
