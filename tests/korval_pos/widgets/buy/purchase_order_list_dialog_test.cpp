// The purchase order list over the buy shop: pages of ten, the search by number or
// supplier, deleting after the question (back a page when the last one empties),
// viewing and printing an order's document, and picking an order with its lines.
#include "../../screens/buy/buy_shop_fixture.h"
#include "../../../pdf_probe.h"

#include "korval_pos/l10n/buy_texts.h"
#include "korval_pos/main_window.h"
#include "korval_pos/services/helpers/purchasing/purchase_order_helper.h"
#include "korval_pos/services/printing/printer_program.h"
#include "korval_pos/widgets/buy/purchase_order_list_dialog.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/dialogs/view_invoice.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include "recording_program.h"

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Puts orders in through the helper, works the dialog by mouse and keyboard, and checks both the
// cards on screen and the orders left in the store. open() waits until the list has loaded and
// collects its result in answers. Deleting and viewing each put another card on top, which top()
// fetches by type; the test goes on with the list after that card has gone. Printing ends in the
// recording program, which must outlive the print jobs, so TearDown() waits for the thread pool
// before the shop is taken down.
class PurchaseOrderListDialogTest : public BuyShopFixture {
protected:
    void SetUp() override
    {
        BuyShopFixture::SetUp();
        // The recorder has to be known before startWindow() brings up the window and its services.
        printerProgram = &program;
        startWindow();
        app().setUser(buyer);
        window().resize(1366, 768);
        window().show();
    }
    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone(10000);
        BuyShopFixture::TearDown();
    }
    // Stores `count` orders, the first the oldest; every third from Gulf Foods.
    std::vector<PurchaseOrder> addOrders(int count)
    {
        std::vector<PurchaseOrder> out;
        for (int i = 0; i < count; ++i) {
            PurchaseOrder o;
            o.user = *buyer.id;
            o.userName = buyer.name;
            // Picks i = 0, 3, 6 and 9; the remaining orders have no supplier, so a search by
            // supplier must pass them over.
            if (i % 3 == 0) {
                o.supplier = supplierGulf.id;
                o.supplierName = supplierGulf.name;
            }
            o.items = {PurchaseOrderItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"),
                                         .unit = QStringLiteral("tea-piece"), .unitName = QStringLiteral("Piece"),
                                         .qty = double(i + 1), .price = 100, .tax = 15}};
            // Each piece costs 100 plus 15 tax, so the eleventh order (i = 10) has quantity 11,
            // tax 165 and total 1265.
            o.tax = 15.0 * (i + 1);
            o.total = 115.0 * (i + 1);
            // The times start an hour back, ten seconds apart. They begin again at every call, so
            // a test that depends on the order stores all its orders in one call.
            o.createdAt = DateTime::now().addMs((-3600 + 10 * i) * 1000);
            // The stored order is kept, with the number and id given to it on saving. A refused
            // save would leave nothing to dereference, so the buyer must be allowed to buy.
            out.push_back(*service().purchaseOrderHelper->createOrder(buyer, o));
        }
        return out;
    }
    PurchaseOrderListDialog* open()
    {
        // Drops what an earlier dialog answered, so index 0 is this dialog's result.
        answers.clear();
        auto* dialog = PurchaseOrderListDialog::ask(window().modals(), app(), *service().purchaseOrderHelper,
                                                    *m_services.printing, [this](std::optional<PurchaseOrder> o) { answers.push_back(o); });
        // Cards exist once loading has ended, so the wait covers that as well as the dialog being
        // visible.
        EXPECT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isLoading() && dialog->isVisible(); }, 3000));
        return dialog;
    }
    static QStringList numbers(const std::vector<PurchaseOrder>& orders)
    {
        QStringList out;
        for (const PurchaseOrder& o : orders) out << o.orderNo;
        return out;
    }
    static QToolButton* button(QWidget* card, const char* name) { return card->findChild<QToolButton*>(QString::fromLatin1(name)); }
    // The question and the document view may take a moment to appear. If none of type T comes
    // within three seconds the result is null.
    template <class T>
    T* top()
    {
        T* card = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (card = qobject_cast<T*>(window().modals().topCard())) != nullptr; }, 3000));
        return card;
    }
    // Selecting everything and pressing Backspace removes the earlier search, so the rows of a
    // table do not add up to one long text.
    void type(PurchaseOrderListDialog* dialog, const QString& text)
    {
        QLineEdit* input = dialog->searchField()->input();
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, text);
    }
    QString lastMessage()
    {
        const auto messages = window().findChildren<FloatingMessage*>();
        return messages.isEmpty() ? QString() : messages.back()->text();
    }

    RecordingProgram program;
    // Holds the picked order, or an empty optional for a dialog closed without a pick.
    std::vector<std::optional<PurchaseOrder>> answers;
};

TEST_F(PurchaseOrderListDialogTest, PagesOfTenSearchAndDeletingTheLastPagesOnlyCardGoesBackAPage)
{
    // Eleven is the smallest count that gives a second page, and it leaves a single card there to
    // delete.
    const std::vector<PurchaseOrder> stored = addOrders(11);  // Gulf: the 1st, 4th, 7th and 10th
    PurchaseOrderListDialog* dialog = open();
    EXPECT_EQ(dialog->shownOrders().front(), stored.back());  // newest first, with its lines
    EXPECT_EQ(dialog->pageText(), QStringLiteral("1 / 2"));
    EXPECT_FALSE(dialog->previousButton()->isEnabled());
    EXPECT_TRUE(dialog->nextButton()->isEnabled());

    // Supplier names are found whatever the case typed, and a whole order number in lower case
    // finds just its own order.
    const struct {
        QString typed;
        QStringList expected;  // newest first
    } cases[] = {
        {QStringLiteral("GULF"), {stored[9].orderNo, stored[6].orderNo, stored[3].orderNo, stored[0].orderNo}},
        {stored[4].orderNo.toLower(), {stored[4].orderNo}},
        {QStringLiteral("nobody"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        type(dialog, c.typed);
        EXPECT_EQ(numbers(dialog->shownOrders()), c.expected);
        if (c.expected.isEmpty()) { EXPECT_EQ(dialog->emptyText(), BuyTexts::of().orderNoneFound()); }
    }
    // Without clearing the search the list would still be empty from the last row, and there would
    // be no second page to go to.
    type(dialog, QString());

    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->pageText(), QStringLiteral("2 / 2"));
    ASSERT_EQ(dialog->cards().size(), 1u);
    // The list runs newest first, so the lone card on page two is the oldest order, stored[0].
    QTest::mouseClick(button(dialog->cards().front(), "deleteOrder"), Qt::LeftButton);
    auto* question = top<ConfirmDialog>();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->question(), QStringLiteral("Delete Purchase Order ") + stored[0].orderNo + QLatin1Char('?'));
    QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().modals().topCard() == dialog; }, 3000));
    // Cancelling must leave all eleven orders in the store.
    EXPECT_EQ(service().purchaseOrderHelper->findOrders().size(), 11u);

    QTest::mouseClick(button(dialog->cards().front(), "deleteOrder"), Qt::LeftButton);
    QTest::mouseClick(top<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    // The list is reloaded some time after the confirming click, so the test waits for the new
    // count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->shownOrders().size() == 10; }, 3000));
    EXPECT_FALSE(service().purchaseOrderHelper->findOrder(*stored[0].id));
    // The ten orders left fill one page; staying on the second would show no cards, so the dialog
    // goes back and hides the pager.
    EXPECT_EQ(dialog->page(), 0);
    EXPECT_EQ(dialog->cards().size(), 10u);
    EXPECT_FALSE(dialog->pager()->isVisible());
    EXPECT_EQ(lastMessage(), QStringLiteral("✓  ") + BuyTexts::of().orderDeleted());
}

TEST_F(PurchaseOrderListDialogTest, ViewingPrintsTheOrdersDocumentAndPickingReturnsTheOrderWithItsLines)
{
    const PurchaseOrder stored = addOrders(1).front();
    PosPrinter printer;
    printer.id = QStringLiteral("p1");
    printer.name = QStringLiteral("Counter");
    printer.address = QStringLiteral("queue-counter");
    printer.type = QStringLiteral("80mm");
    printer.isPrimary = true;
    // Put in place before the dialog opens, so printing finds a primary printer to send to.
    service().printersCache = {printer};

    PurchaseOrderListDialog* dialog = open();
    QTest::mouseClick(button(dialog->cards().front(), "viewOrder"), Qt::LeftButton);
    auto* view = top<ViewInvoice>();
    ASSERT_TRUE(view);
    // Read while the view is open, because printing closes it and the path is compared later.
    const QString path = view->file();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("purchase_order.pdf"));
    EXPECT_TRUE(PdfProbe::fromFile(path).text().contains(stored.orderNo));
    QTest::mouseClick(view->actionButton(), Qt::LeftButton);
    // The job runs in the background, so the test waits for the program to be called; the count
    // below then rules out a second copy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !program.calls().empty(); }, 5000));
    const auto calls = program.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(path, QStringLiteral("queue-counter")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().modals().topCard() == dialog; }, 3000));

    // The click lands 20 pixels in from the card's corner, so the card needs its laid-out height
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->cards().front()->height() > 40; }, 3000));
    QTest::mouseClick(dialog->cards().front(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.empty(); }, 3000));
    ASSERT_TRUE(answers[0]);
    // Compares the whole order with the one the helper returned on saving, lines included.
    EXPECT_EQ(*answers[0], stored);
    EXPECT_EQ(answers[0]->items.size(), 1u);
    EXPECT_TRUE(service().purchaseOrderHelper->findOrder(*stored.id));  // picking keeps it stored
}

}  // namespace
}  // namespace korval::test
