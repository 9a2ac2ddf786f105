/*
 * Raises alerts through the AlertStack singleton and checks the cards that the window's alert
 * layer puts up for them: where they stand, how they look, how long they live and how they give
 * way to each other. The fixture opens a window first, since the window is what presents the
 * alerts; one test runs without it to cover an alert that has no presenter. Places are measured in
 * pixels against the window's central widget, and a card slides in from the side, so a test waits
 * for the right offset of 20 before it trusts a card's horizontal place.
 */
#include "../../screens/shell_fixture.h"

#include "korval_pos/widgets/shell/logout_alert.h"
#include "korval_pos/widgets/shell/alert_cards.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/services/alert_stack.h"

#include <QLabel>
#include <QToolButton>

namespace korval::test {
namespace {

class AlertCardsTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openWindow(QStringLiteral("/device-mode"));
        root = window().centralWidget();
    }
    // Distance of the card's top edge from the window content's top: the cards stand
    // under the title bar, the foot of the window stays clear.
    int topOffset(const AlertCard* card) const { return card->geometry().top(); }
    // QRect::right() is left + width - 1, hence the extra 1. With a root 1000 wide and a card 300
    // wide at x 680, right() is 979 and the offset 1000 - 979 - 1 = 20.
    int rightOffset(const AlertCard* card) const { return root->width() - card->geometry().right() - 1; }
    void show(const char* title, bool isError)
    {
        AlertStack::instance().showAlert(MessageData{QString::fromLatin1(title), QStringLiteral("text")}, isError);
    }

    QWidget* root = nullptr;
};

TEST_F(AlertCardsTest, CardsStackDownUnderTheTitleBarAndCloseMovesNewerUp)
{
    show("one", true);
    show("two", false);
    show("three", true);
    auto cards = window().alerts().cards();
    // The list runs from oldest to newest. The size is asserted, not just expected, because the
    // lines below index into it.
    ASSERT_EQ(cards.size(), 3u);
    // The slide-in is done once every card stands at its place.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rightOffset(cards[2]) == 20; }, 2000));
    // Three cards of equal height stand 92 apart: 96, 188, 280.
    EXPECT_EQ(topOffset(cards[0]), 96);
    EXPECT_EQ(topOffset(cards[1]), 188);
    EXPECT_EQ(topOffset(cards[2]), 280);
    for (const AlertCard* c : cards) EXPECT_EQ(rightOffset(c), 20);

    QTest::mouseClick(cards[1]->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().alerts().cards().size() == 2; }, 1000));
    // The earlier list still holds the closed card's pointer, so it is fetched again before use.
    cards = window().alerts().cards();
    EXPECT_EQ(cards[0]->title(), QStringLiteral("one"));
    EXPECT_EQ(topOffset(cards[0]), 96);
    EXPECT_EQ(cards[1]->title(), QStringLiteral("three"));
    // "three" has moved from 280 into the place "two" left at 188.
    EXPECT_EQ(topOffset(cards[1]), 188);
}

TEST_F(AlertCardsTest, ErrorAndWarningStylesAndThreeSecondLife)
{
    show("error", true);
    show("warning", false);
    auto cards = window().alerts().cards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_TRUE(cards[0]->isError());
    EXPECT_TRUE(cards[0]->findChild<QWidget*>(QStringLiteral("alertBox"))->styleSheet().contains(QStringLiteral("#FFEBEE")));
    EXPECT_FALSE(cards[1]->isError());
    EXPECT_TRUE(cards[1]->findChild<QWidget*>(QStringLiteral("alertBox"))->styleSheet().contains(QStringLiteral("#FFF3E0")));

    // Stops 300 ms short of the cards' life, when both must still stand; the wait after it gives
    // them up to 1000 ms, so they must be gone about 700 ms past kLifeMs at the latest.
    QTest::qWait(AlertCardLayer::kLifeMs - 300);
    EXPECT_EQ(window().alerts().cards().size(), 2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().alerts().cards().empty(); }, 1000));
}

TEST_F(AlertCardsTest, CardsStandAboveAnOpenDialogAndTakeClicks)
{
    window().modals().open(new LogoutAlert());
    ASSERT_TRUE(window().modals().isOpen());
    show("over the dialog", true);
    AlertCard* card = window().alerts().cards().front();
    // The centre is taken once, so the card must have finished sliding or the point would miss it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rightOffset(card) == 20; }, 2000));
    const QPoint centre = card->mapTo(root, card->rect().center());
    // childAt() gives the topmost visible child at the point. A dialog lying over the card would
    // be returned instead of the card or one of its parts.
    QWidget* hit = root->childAt(centre);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit == card || card->isAncestorOf(hit));

    QTest::mouseClick(card->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().alerts().cards().empty(); }, 1000));
    EXPECT_TRUE(window().modals().isOpen());  // the click did not reach the barrier
}

// Uses no fixture, so no window is there to register as presenter. The check also shows that
// windows of earlier tests in the same process have withdrawn theirs.
TEST(AlertStackTest, NoPresenterShowsNothing)
{
    AlertStack::instance().showAlert(MessageData{QStringLiteral("t"), QStringLiteral("m")}, true);
    EXPECT_FALSE(AlertStack::instance().hasPresenter());
}

TEST_F(AlertCardsTest, AtMostFiveCardsStandAtOnceTheOldestGivingWay)
{
    for (const char* title : {"1", "2", "3", "4", "5", "6", "7"}) show(title, false);
    const auto cards = window().alerts().cards();
    // Seven are shown and five remain, "3" to "7". The count is read without waiting: a card that
    // gives way leaves the list at once, while the move up to 96 may take time.
    ASSERT_EQ(cards.size(), 5u);
    EXPECT_EQ(cards.front()->title(), QStringLiteral("3"));
    EXPECT_EQ(cards.back()->title(), QStringLiteral("7"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return topOffset(cards.front()) == 96; }, 2000));
}

TEST_F(AlertCardsTest, LongTextsShowWholeAndCardsNeverOverlap)
{
    const MessageData longOne{QStringLiteral("Low Stock Alert for the whole afternoon shift at the counter"),
                              QStringLiteral("Low stock alert for Fresh Milk 1L / حليب طازج.\nCurrent quantity: 2.00\nThreshold: 10\n"
                                             "Order more before the evening rush.")};
    AlertStack::instance().showAlert(longOne, false);
    // A short card between two long ones: with a fixed step between cards, the first long card
    // would run into this one.
    show("short", true);
    AlertStack::instance().showAlert(longOne, true);
    const auto cards = window().alerts().cards();
    ASSERT_EQ(cards.size(), 3u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rightOffset(cards[2]) == 20; }, 2000));
    EXPECT_EQ(topOffset(cards[0]), 96);
    for (size_t i = 0; i < cards.size(); ++i) {
        for (QLabel* label : cards[i]->findChildren<QLabel*>()) {
            if (!label->wordWrap()) continue;
            // A label may sit in a nested box, so its place is mapped into the card before asking
            // whether the card contains it.
            const QRect inCard(label->mapTo(cards[i], QPoint(0, 0)), label->size());
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "card " << i << ": " << label->text().toStdString();
            EXPECT_TRUE(cards[i]->rect().contains(inCard)) << "card " << i << ": " << label->text().toStdString();
        }
        // Starting at i + 1 compares each pair once: 0-1, 0-2 and 1-2 for three cards.
        for (size_t j = i + 1; j < cards.size(); ++j)
            EXPECT_FALSE(cards[i]->geometry().intersects(cards[j]->geometry())) << i << " and " << j;
    }
}

}  // namespace
}  // namespace korval::test
