// Taking payment on the sell screen in a real window: F7 asks the payment dialog (a
// stand-in that answers when told), the screen refuses everything else while it waits,
// and the answer stores the sale and empties the tab.
#include "sell_fixture.h"
#include "../screen_pixels.h"

#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/screens/sell_layouts/sell_checkout.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/widgets/checkout/sell_action_dialog.h"
#include "korval_pos/widgets/sell/action_buttons_bar.h"
#include "korval_pos/widgets/sell/sell_tab_bar.h"
#include "korval_pos/widgets/shell/alert_cards.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace korval::test {
namespace {

class StandInDialogs final : public PaymentDialogs {
public:
    struct Ask {
        PaymentKind kind;
        double total;
        bool cashOrSplit;
        Answer answer;
    };
    std::vector<Ask> asks;
    void askCashOrSplit(SellScreen&, PaymentKind kind, double total, Answer answer) override
    {
        asks.push_back({kind, total, true, std::move(answer)});
    }
    void askSaveOrPrint(SellScreen&, PaymentKind kind, double total, Answer answer) override
    {
        asks.push_back({kind, total, false, std::move(answer)});
    }
};

class SellCheckoutTest : public SellScreenFixture {
protected:
    void SetUp() override
    {
        SellScreenFixture::SetUp();
        SellCheckout::dialogFactory() = [this](AppContext&) { return dialogs; };
        // Water (2001, 115.00, no tax) in stock.
        db().execute(QStringLiteral("UPDATE items SET qty = 10 WHERE id = ?"), {jText(shop::water)});
    }
    void TearDown() override
    {
        SellCheckout::dialogFactory() = nullptr;
        presenter.reset();
        SellScreenFixture::TearDown();
    }
    void press(Qt::Key key) { QTest::keyClick(window().windowHandle(), key); }
    long long sales() { return service().salesHelper->countSales({}); }

    std::shared_ptr<StandInDialogs> dialogs = std::make_shared<StandInDialogs>();
    std::vector<MessageData> cards;
    // Installed once the window (whose alert cards take over the stack) is shown.
    void watchCards() { presenter.emplace([this](const MessageData& m, bool) { cards.push_back(m); }); }
    std::optional<AlertStack::PresenterScope> presenter;
};

TEST_F(SellCheckoutTest, WhileThePaymentDialogIsOpenNothingElseTouchesTheTab)
{
    openSell(cashier);
    tabs().createTab();
    scan(QStringLiteral("2001"));
    const QString sold = tabs().activeTab()->id();

    press(Qt::Key_F7);
    ASSERT_EQ(dialogs->asks.size(), 1u);
    EXPECT_EQ(dialogs->asks[0].kind, PaymentKind::Cash);
    EXPECT_TRUE(dialogs->asks[0].cashOrSplit);
    EXPECT_DOUBLE_EQ(dialogs->asks[0].total, 115);
    EXPECT_TRUE(screen().isBusy());

    // A second request, a scan, a reset and a tab switch are all refused.
    press(Qt::Key_F8);
    EXPECT_EQ(dialogs->asks.size(), 1u);
    scan(QStringLiteral("2001"));
    press(Qt::Key_Escape);
    QTest::mouseClick(screen().tabBar()->chips().front(), Qt::LeftButton);
    EXPECT_EQ(tabs().activeTab()->id(), sold);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_DOUBLE_EQ(lines()[0].qty, 1);
    EXPECT_FALSE(screen().actionBar()->paymentButton(QStringLiteral("Cash"))->isEnabled());

    // 200.00 tendered: the sale is stored once and the tab emptied.
    dialogs->asks[0].answer(TransactionResult{.total = 115, .cash = 200});
    EXPECT_FALSE(screen().isBusy());
    EXPECT_EQ(sales(), 1);
    const Sell sale = service().salesHelper->findSales({}).front();
    EXPECT_DOUBLE_EQ(sale.cash, 115);
    EXPECT_EQ(sale.paid, 115.0);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(tabs().activeTab()->id(), sold);
    EXPECT_TRUE(screen().tabBar()->isEnabled());
    // An answer that comes twice stores nothing more.
    dialogs->asks[0].answer(TransactionResult{.total = 115, .cash = 200});
    EXPECT_EQ(sales(), 1);
}

TEST_F(SellCheckoutTest, AClosedDialogKeepsTheTabAndRefusalsAreShownAsCards)
{
    openSell(cashier);
    watchCards();
    scan(QStringLiteral("2001"));

    press(Qt::Key_F8);
    ASSERT_EQ(dialogs->asks.size(), 1u);
    EXPECT_FALSE(dialogs->asks[0].cashOrSplit);
    dialogs->asks[0].answer(std::nullopt);
    EXPECT_FALSE(screen().isBusy());
    EXPECT_EQ(lines().size(), 1u);

    // On account without a customer: a card, and no dialog.
    press(Qt::Key_F10);
    EXPECT_EQ(dialogs->asks.size(), 1u);
    ASSERT_FALSE(cards.empty());
    EXPECT_EQ(cards.back().message, RefusalTexts::of().checkoutDelayedNeedsCustomer());

    // Cash below the total.
    press(Qt::Key_F7);
    ASSERT_EQ(dialogs->asks.size(), 2u);
    dialogs->asks[1].answer(TransactionResult{.total = 115, .cash = 100});
    EXPECT_EQ(cards.back().message, SellTexts::of().payAmountBelowTotal());
    EXPECT_EQ(sales(), 0);
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_TRUE(screen().actionBar()->paymentButton(QStringLiteral("Cash"))->isEnabled());
}

TEST_F(SellCheckoutTest, TheRealCashDialogTakesTheAmountAndTheSaleIsStoredOnce)
{
    SellCheckout::dialogFactory() = nullptr;  // the route's own modal dialogs
    openSell(cashier);
    scan(QStringLiteral("2001"));

    press(Qt::Key_F7);
    auto* dialog = window().findChild<SellActionDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->totalText().contains(QStringLiteral("115.00")));
    dialog->amountField()->setText(QStringLiteral("200"));
    QTest::keyClick(dialog->amountField(), Qt::Key_Return);  // Enter saves without printing

    EXPECT_EQ(sales(), 1);
    const Sell sale = service().salesHelper->findSales({}).front();
    EXPECT_DOUBLE_EQ(sale.cash, 115);
    EXPECT_TRUE(lines().empty());
    EXPECT_FALSE(screen().isBusy());
}

// The shop file removed while the till is open: the next cash sale is refused on a card
// that says so, nothing is stored, and the tab keeps its lines.
TEST_F(SellCheckoutTest, ASaleIntoAShopFileRemovedWhileOpenIsRefusedOnACard)
{
    openSell(cashier);
    watchCards();
    scan(QStringLiteral("2001"));
    press(Qt::Key_F7);
    ASSERT_EQ(dialogs->asks.size(), 1u);
    dialogs->asks[0].answer(TransactionResult{.total = 115, .cash = 200});
    ASSERT_EQ(sales(), 1);

    QDir dir = QFileInfo(dbPath()).dir();
    for (const QString& name : dir.entryList({QStringLiteral("tolva.db*")}, QDir::Files)) dir.remove(name);
    cards.clear();
    scan(QStringLiteral("2001"));
    press(Qt::Key_F7);
    ASSERT_EQ(dialogs->asks.size(), 2u);
    dialogs->asks[1].answer(TransactionResult{.total = 115, .cash = 200});
    ASSERT_FALSE(cards.empty());
    EXPECT_EQ(cards.back().message, QStringLiteral("The shop file was removed or replaced while the application was running; "
                                                   "nothing was saved. Restart the application."));
    EXPECT_EQ(sales(), 1);
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_FALSE(QFile::exists(dbPath()));
}

// Water sold below nothing, its bottle named "لتر": the refusal names what is in stock,
// and on the Arabic card the figure reads "-1.00" with its minus before its digits
// (drawn at their left), never "1.00-", whatever the Arabic unit after it.
TEST_F(SellCheckoutTest, AStockRefusalDrawsANegativeStockWithItsMinusFirst)
{
    db().execute(QStringLiteral("UPDATE items SET qty = -1 WHERE id = ?"), {jText(shop::water)});
    db().execute(QStringLiteral("UPDATE item_units SET name = 'لتر' WHERE id = 'u-water'"));
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(locale));
        openSell(cashier);
        window().resize(kScreen);
        scan(QStringLiteral("2001"));
        press(Qt::Key_F7);
        ASSERT_FALSE(dialogs->asks.empty());
        dialogs->asks.back().answer(TransactionResult{.total = 115, .cash = 115});
        EXPECT_EQ(sales(), 0);
        AlertCard* card = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (AlertCard* c : window().findChildren<AlertCard*>())
                if (c->isVisible() && c->message().contains(QStringLiteral("1.00"))) card = c;
            return card != nullptr;
        }, 3000));
        QTest::qWait(AlertCard::kAnimationMs + 200);  // in place
        QLabel* message = nullptr;
        for (QLabel* l : card->findChildren<QLabel*>())
            if (l->text().contains(QStringLiteral("1.00"))) message = l;
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->text().contains(QStringLiteral("-1.00"))) << message->text().toStdString();
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("sell-stock-refusal"), QString::fromLatin1(locale)));

        if (QLatin1String(locale) == QLatin1String("en")) {
            tabs().clearActiveTab();
            m_window.reset();
            continue;
        }
        // The Arabic message's second line ("المتوفر: -1.00 لتر") as the display shows it:
        // the minus, a stroke a pixel or two high, stands just left of the digits "1.00".
        const QImage shown = shownOnScreen(message);
        ASSERT_FALSE(shown.isNull());
        const QRgb ground = shown.pixel(0, 0);
        std::vector<QRect> lines;
        for (int top = 0, y = 0; y <= shown.height(); ++y) {
            bool ink = false;
            for (int x = 0; y < shown.height() && x < shown.width() && !ink; ++x) ink = shown.pixel(x, y) != ground;
            if (ink) continue;
            if (y - top > 4) lines.emplace_back(0, top, shown.width(), y - top);
            top = y + 1;
        }
        ASSERT_GE(lines.size(), 3u);
        const QRect line = lines[1];
        const RunOnScreen digits = findRunOnScreen(message, QStringLiteral("1.00"), message->font(), line);
        ASSERT_GE(digits.runLeft, 0);
        const auto strokeWithin = [&](int from, int to) {
            for (int x = std::max(0, from); x < std::min(shown.width(), to); ++x) {
                int inked = 0;
                for (int y = line.top(); y <= line.bottom(); ++y) inked += shown.pixel(x, y) != ground;
                if (inked >= 1 && inked <= 2) return true;
            }
            return false;
        };
        EXPECT_TRUE(strokeWithin(digits.runLeft - 8, digits.runLeft)) << message->text().toStdString();
        EXPECT_FALSE(strokeWithin(digits.runRight + 2, digits.runRight + 9)) << message->text().toStdString();
        tabs().clearActiveTab();
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test
