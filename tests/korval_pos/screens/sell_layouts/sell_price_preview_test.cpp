// F6 on the sell screen in a real window: a cart with lines is stored as a price
// preview, its document is shown and read back, and the tab is emptied when the view
// closes; an empty cart is filled from a picked preview, or refuses a bad one whole.
#include "sell_fixture.h"
#include "../../../pdf_probe.h"

#include "korval_pos/l10n/buy_texts.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/sales/price_preview_helper.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/widgets/buy/price_preview_list_dialog.h"
#include "korval_pos/widgets/buy/price_preview_save_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/dialogs/view_invoice.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/main_window.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/value_readers.h"
#include "test_fixtures/shop_owner.h"
#include "test_fixtures/standard_chart.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace korval::test {
namespace {

// Exercises F6 from the key press to the stored record, the printed document and the cart. With
// lines in the cart, F6 leads through the save dialog to the document view, and closing that view
// clears the lines and the customer. With an empty cart it offers the stored previews, and
// clicking one loads it or refuses it. Set-up registers a customer whose id the previews refer to.
// Tests that expect a refusal install the message capture before pressing F6, since messages shown
// earlier would be missed.
class SellPricePreviewTest : public SellScreenFixture {
protected:
    void SetUp() override
    {
        SellScreenFixture::SetUp();
        Account a = customerSara();
        a.taxNo = QStringLiteral("300123");
        // Keeps the account as the helper returns it, because later checks and stored previews
        // need its id.
        sara = *service().accountHelper->createAccount(shopOwner(), a);
    }
    void TearDown() override
    {
        // The scope's callback writes to the cards of this object, so it is dropped before the
        // fixture is taken down.
        presenter.reset();
        SellScreenFixture::TearDown();
    }
    void press(Qt::Key key) { QTest::keyClick(window().windowHandle(), key); }
    ModalHost& modals() { return window().modals(); }
    template <class T>
    T* top()
    {
        T* card = nullptr;
        // Polls for up to three seconds, as the card may appear after the event that asked for it.
        // The condition also assigns the pointer, so the card found is the one returned. A timeout
        // records a failure without ending the test and yields null.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (card = qobject_cast<T*>(modals().topCard())) != nullptr; }, 3000));
        return card;
    }
    void waitClosed()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !modals().isOpen(); }, 3000));
    }
    QString lastMessage()
    {
        const auto messages = window().findChildren<FloatingMessage*>();
        // Reads the last message widget found under the window, or an empty string when there is
        // none, so a comparison fails without a crash.
        return messages.isEmpty() ? QString() : messages.back()->text();
    }
    void watchCards() { presenter.emplace([this](const MessageData& m, bool) { cards.push_back(m); }); }
    PricePreview storePreview(std::vector<PricePreviewItem> items, std::optional<QString> customer)
    {
        PricePreview p;
        p.user = *cashier.id;
        p.userName = cashier.name;
        p.customer = customer;
        p.items = std::move(items);
        return *service().pricePreviewHelper->createPreview(cashier, p);
    }
    static PricePreviewItem previewLine(const QString& item, const QString& name, double qty, double price)
    {
        // The unit id is built from the item id, and the discount of 0.5 is not zero, so a load
        // that dropped it would show up.
        return PricePreviewItem{.item = item, .name = name, .unit = QStringLiteral("u-") + item, .unitName = QStringLiteral("unit"),
                                .qty = qty, .price = price, .tax = 0, .taxPerc = 0, .discount = 0.5};
    }

    Account sara;
    std::vector<MessageData> cards;
    std::optional<AlertStack::PresenterScope> presenter;
};

// Two rice (115.00 with 15 % tax) and a water (115.00, no tax), 23.00 off the cart, a
// 5.00 service fee, at table T1.
TEST_F(SellPricePreviewTest, F6StoresTheCartShowsItsDocumentAndEmptiesTheTabWhenTheViewCloses)
{
    openSell(cashier);
    scan(QStringLiteral("1001"));
    scan(QStringLiteral("1001"));
    scan(QStringLiteral("2001"));
    // The two scans of 1001 share one line, so three scans make two lines. The goods come to 2 ×
    // 115.00 + 115.00 = 345.00 before the cart discount.
    ASSERT_EQ(lines().size(), 2u);
    tabs().updateActiveTabCustomer(sara);
    tabs().updateActiveTabDiscount(QStringLiteral("23"));
    tabs().applyFeeToActiveTab(*service().feeDefinitionHelper->findFee(QStringLiteral("fee-service")));
    tabs().bindActiveTabToTable(*service().restaurantTableHelper->findRestaurantTable(shop::table1), std::nullopt);
    // Totals and priced lines are taken before F6, because the tab they come from is emptied later
    // in the test.
    const TabTotals totals = tabs().totals(*tabs().activeTab());
    // Without a fee above zero, the later check that the quoted total differs from the amount due
    // would prove nothing.
    ASSERT_GT(totals.fees, 0);
    const std::vector<SellItem> priced = tabs().pricedLines(*tabs().activeTab());

    press(Qt::Key_F6);
    auto* dialog = top<PricePreviewSaveDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->chosenCustomer()->id, sara.id);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    auto* view = top<ViewInvoice>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->actionButton()->text().contains(CommonTexts::of().print()));

    const std::vector<PricePreview> stored = service().pricePreviewHelper->findPreviews();
    ASSERT_EQ(stored.size(), 1u);
    const PricePreview& p = stored[0];
    EXPECT_TRUE(p.previewNo.startsWith(QStringLiteral("PV-")));
    EXPECT_EQ(p.customer, sara.id);
    EXPECT_DOUBLE_EQ(p.tax, totals.tax);
    EXPECT_DOUBLE_EQ(p.discount, totals.discount);
    EXPECT_DOUBLE_EQ(p.total, totals.linesTotal);  // the fee is not quoted
    EXPECT_NE(p.total, totals.totalDue);
    ASSERT_EQ(p.items.size(), priced.size());
    for (std::size_t i = 0; i < priced.size(); ++i) {
        EXPECT_EQ(p.items[i].item, priced[i].item);
        EXPECT_DOUBLE_EQ(p.items[i].qty, priced[i].qty);
        // Discounts are compared with a tiny tolerance, which allows for floating-point rounding.
        EXPECT_NEAR(p.items[i].discount, priced[i].discount, 1e-9);
    }
    // Tab untouched while the document is shown.
    EXPECT_EQ(lines().size(), 2u);

    // The document: both lines, and a total that the rows above it add up to.
    const PdfProbe pdf = PdfProbe::fromFile(view->file());
    ASSERT_TRUE(pdf.ok());
    EXPECT_TRUE(pdf.text().contains(p.previewNo));
    EXPECT_TRUE(pdf.text().contains(QStringLiteral("Rice")));
    EXPECT_TRUE(pdf.text().contains(QStringLiteral("Water")));
    // Returns the first number on a line that holds the label, whichever side of the label it
    // stands on. Lines with the label but no number are passed over, which matters for labels that
    // wrap. Thousands commas are removed first, so "1,234.50" reads as 1234.50. Nothing found
    // gives an empty optional.
    const auto amountAfter = [&](const QString& label) -> std::optional<double> {
        for (const QString& line : pdf.lines()) {
            if (!line.contains(label)) continue;
            for (const QString& word : line.split(QLatin1Char(' ')))
                if (const auto v = Read::parseReal(QString(word).remove(QLatin1Char(',')))) return v;
        }
        return std::nullopt;
    };
    // Priced as the sale would be: the lines' net after their discounts, and the discount
    // they carry, with its tax, under the total.
    const auto net = amountAfter(QStringLiteral("before"));  // "Total before VAT", wrapped
    // "Discount included" wraps over two lines on the roll; its amount is the number
    // level with the label.
    const auto discount = [&]() -> std::optional<double> {
        const auto words = pdf.words();
        const auto label = std::find_if(words.begin(), words.end(),
                                        [](const PdfProbe::Word& w) { return w.text == QStringLiteral("Discount"); });
        if (label == words.end()) return std::nullopt;
        for (const PdfProbe::Word& w : words) {
            // Accepts words whose centre lies between the label's top and one and a half label
            // heights below its bottom. For a label from 100 to 110, that is 100 to 125, which
            // takes in the wrapped second line. The horizontal position is not checked; the first
            // amount in word order wins.
            if (w.box.center().y() < label->box.top() || w.box.center().y() > label->box.bottom() + label->box.height() * 1.5)
                continue;
            // Two decimals are required, so plain counts do not match. A leading minus stays
            // outside the match, and "-23.00" yields 23.00.
            static const QRegularExpression amount(QStringLiteral("\\d[\\d,]*\\.\\d\\d"));
            const QRegularExpressionMatch m = amount.match(w.text);
            if (m.hasMatch()) return Read::parseReal(m.captured().remove(QLatin1Char(',')));
        }
        return std::nullopt;
    }();
    const auto tax = amountAfter(QStringLiteral("Tax"));
    const auto total = amountAfter(QStringLiteral("Total"));
    // The four values are dereferenced below, so a missing one ends the test here and prints the
    // document's text.
    ASSERT_TRUE(net && discount && tax && total) << pdf.text().toStdString();
    EXPECT_NEAR(*total, totals.linesTotal, 0.001);
    // The printed rows must add up by themselves, without a separate adjustment row to close a
    // gap.
    EXPECT_NEAR(*net + *tax, *total, 0.001);
    EXPECT_NEAR(std::abs(*discount), p.discount, 0.001);
    EXPECT_FALSE(pdf.text().contains(QStringLiteral("Adjustment")));

    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    waitClosed();
    EXPECT_TRUE(lines().empty());
    EXPECT_FALSE(tabs().activeTab()->customer());
    // Emptying drops the lines and the customer but keeps the table binding.
    ASSERT_TRUE(tabs().activeTab()->selectedTable());
    EXPECT_EQ(tabs().activeTab()->selectedTable()->id, shop::table1);
}

TEST_F(SellPricePreviewTest, F6OnAnEmptyTabLoadsThePickedPreviewInItsSavedOrderWithItsCustomer)
{
    const PricePreview stored = storePreview({previewLine(shop::rice, QStringLiteral("Rice"), 2, 100),
                                              previewLine(shop::water, QStringLiteral("Water"), 1, 115),
                                              previewLine(shop::juice, QStringLiteral("Juice"), 3, 2)},
                                             sara.id);
    openSell(cashier);
    press(Qt::Key_F6);
    auto* list = top<PricePreviewListDialog>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->cards().size() == 1; }, 3000));
    // The card needs its laid-out height before the click: at more than 40 pixels, the point 20
    // down falls inside it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->cards().front()->height() > 40; }, 3000));
    QTest::mouseClick(list->cards().front(), Qt::LeftButton, {}, QPoint(20, 20));
    waitClosed();

    const std::vector<SellItem> loaded = lines();
    ASSERT_EQ(loaded.size(), 3u);
    // Comparing by index checks the order as well as the contents.
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        SCOPED_TRACE(i);
        const PricePreviewItem& want = stored.items[i];
        EXPECT_EQ(loaded[i].item, want.item);
        EXPECT_EQ(loaded[i].name, want.name);
        EXPECT_EQ(loaded[i].unit, want.unit);
        EXPECT_EQ(loaded[i].unitName, want.unitName);
        EXPECT_DOUBLE_EQ(loaded[i].qty, want.qty);
        EXPECT_DOUBLE_EQ(loaded[i].price, want.price);
        EXPECT_DOUBLE_EQ(loaded[i].discount, want.discount);
        EXPECT_TRUE(loaded[i].extras.isEmpty());
    }
    ASSERT_TRUE(tabs().activeTab()->customer());
    EXPECT_EQ(tabs().activeTab()->customer()->id, sara.id);
    // Only the end of the text is compared, so the message may begin with something else.
    EXPECT_TRUE(lastMessage().endsWith(BuyTexts::of().previewLoaded())) << lastMessage().toStdString();
    EXPECT_TRUE(service().pricePreviewHelper->findPreview(*stored.id));  // still stored
}

TEST_F(SellPricePreviewTest, APreviewWithALineOfNoQuantityIsRefusedWhole)
{
    // The rice line is valid and comes first, so a load that stopped at the bad second line would
    // leave it in the cart. An empty cart and no customer show that nothing was applied.
    storePreview({previewLine(shop::rice, QStringLiteral("Rice"), 2, 100),
                  previewLine(shop::water, QStringLiteral("Water"), 0, 115)},
                 sara.id);
    openSell(cashier);
    // Has to be in place before the preview is picked, since the refusal is read from the captured
    // messages.
    watchCards();
    press(Qt::Key_F6);
    auto* list = top<PricePreviewListDialog>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->cards().size() == 1; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->cards().front()->height() > 40; }, 3000));
    QTest::mouseClick(list->cards().front(), Qt::LeftButton, {}, QPoint(20, 20));
    waitClosed();
    EXPECT_TRUE(lines().empty());
    EXPECT_FALSE(tabs().activeTab()->customer());
    ASSERT_FALSE(cards.empty());
    EXPECT_EQ(cards.back().message, BuyTexts::of().previewQuantityNotPositive());
}

TEST_F(SellPricePreviewTest, CancellingOrABusyScreenLeavesTheTabAsItWas)
{
    openSell(cashier);
    scan(QStringLiteral("1001"));
    press(Qt::Key_F6);
    auto* dialog = top<PricePreviewSaveDialog>();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    waitClosed();
    EXPECT_EQ(lines().size(), 1u);
    // Opening the dialog must not store anything by itself; cancelling leaves no record and the
    // one line in place.
    EXPECT_TRUE(service().pricePreviewHelper->findPreviews().empty());

    // The cart still holds a line, so F6 would open the save dialog here if the screen were not
    // busy.
    screen().setBusy(true);  // a checkout runs
    press(Qt::Key_F6);
    // That nothing opens cannot be polled for, so a fixed wait gives a dialog time to appear
    // before the check.
    QTest::qWait(100);
    EXPECT_FALSE(modals().isOpen());
    screen().setBusy(false);
}

}  // namespace
}  // namespace korval::test
