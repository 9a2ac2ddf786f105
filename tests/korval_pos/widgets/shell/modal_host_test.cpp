// The window's dialogs as the mouse and the keyboard meet them, through the window as
// the display delivers them: a click anywhere on the card stays with the dialog, only a
// click beside it closes it; Escape closes the top dialog alone; a closed dialog hands
// the focus back to where it was.
#include "korval_pos/widgets/shell/modal_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>
#include <optional>

namespace korval::test {
namespace {

// A small form: a heading, a field with its error text under it, and OK.
class FormCard : public DialogCard {
public:
    FormCard()
    {
        setObjectName(QStringLiteral("formCard"));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#formCard { background: white; }"));
        setFixedSize(360, 240);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(30, 30, 30, 30);
        heading = new QLabel(QStringLiteral("Heading"), this);
        field = new QLineEdit(this);
        error = new QLabel(QStringLiteral("Please enter a valid quantity"), this);
        ok = new QPushButton(QStringLiteral("OK"), this);
        column->addWidget(heading);
        column->addWidget(field);
        column->addWidget(error);
        column->addStretch(1);
        column->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, [this] { done(field->text()); });
    }
    QLabel* heading;
    QLineEdit* field;
    QLabel* error;
    QPushButton* ok;
};

class ModalHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* column = new QVBoxLayout(&root);
        before = new QLineEdit(&root);
        other = new QLineEdit(&root);
        column->addWidget(before);
        column->addWidget(other);
        column->addStretch(1);
        root.resize(900, 640);
        root.show();
        root.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    }
    FormCard* open(std::optional<QVariant>* answer)
    {
        auto* card = new FormCard();
        modals.open(card, [answer](const QVariant& result) { *answer = result; });
        return card;
    }
    // A click at a point of the widget, delivered to the window as the display does.
    void click(QWidget* widget, QPoint at)
    {
        QTest::mouseClick(root.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&root, at));
    }
    void key(Qt::Key k) { QTest::keyClick(root.windowHandle(), k); }

    QWidget root;
    ModalHost modals{&root};
    QLineEdit* before = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(ModalHostTest, AClickOnTheCardStaysWithTheDialogAndOnlyOneBesideItClosesIt)
{
    std::optional<QVariant> answer;
    FormCard* card = open(&answer);
    QTest::keyClicks(card->field, QStringLiteral("12"));
    const std::vector<std::pair<const char*, std::function<void()>>> insideClicks = {
        {"empty space", [&] { click(card, QPoint(8, 8)); }},
        {"the heading", [&] { click(card->heading, card->heading->rect().center()); }},
        {"the error text", [&] { click(card->error, card->error->rect().center()); }},
        {"the space above OK", [&] { click(card, QPoint(card->width() / 2, card->ok->y() - 6)); }},
    };
    for (const auto& [where, clickIt] : insideClicks) {
        SCOPED_TRACE(where);
        clickIt();
        QTest::qWait(20);
        EXPECT_TRUE(modals.isOpen());
        EXPECT_FALSE(answer.has_value());
        EXPECT_EQ(card->field->text(), QStringLiteral("12"));
    }
    click(&root, QPoint(4, root.height() - 4));  // beside the card
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 1000));
    EXPECT_FALSE(answer->isValid());
    EXPECT_FALSE(modals.isOpen());
}

TEST_F(ModalHostTest, EscapeClosesTheTopDialogAloneAndTheFocusGoesBackWhereItWas)
{
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }, 1000));
    std::optional<QVariant> first, second;
    FormCard* lower = open(&first);
    lower->field->setFocus();
    QTest::keyClicks(lower->field, QStringLiteral("7"));
    FormCard* upper = open(&second);
    upper->field->setFocus();

    key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.has_value(); }, 1000));
    EXPECT_FALSE(first.has_value());
    EXPECT_TRUE(modals.isOpen());
    // The lower dialog's field has the focus again, with what was typed.
    EXPECT_TRUE(lower->field->hasFocus());
    EXPECT_EQ(lower->field->text(), QStringLiteral("7"));

    key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.has_value(); }, 1000));
    EXPECT_FALSE(modals.isOpen());
    // Back in the field that had it before, not the next one in the window.
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), other);
}

TEST_F(ModalHostTest, AFocusHolderThatWentAwayLeavesNoFocusRatherThanARandomOne)
{
    auto* gone = new QLineEdit(&root);
    gone->show();
    gone->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone->hasFocus(); }, 1000));
    std::optional<QVariant> answer;
    FormCard* card = open(&answer);
    card->field->setFocus();
    delete gone;
    QTest::mouseClick(card->ok, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 1000));
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

}  // namespace
}  // namespace korval::test
