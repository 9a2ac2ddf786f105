// The account picker on its own: what a query offers and in which order, the keyboard,
// and when the owner's choice is dropped.
#include "korval_pos/widgets/accounts/account_picker.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Checks the account picker against a small chart held in memory, with no database and no main
// window. The query rules are tested by calling the static matching function directly. For the
// keyboard, focus and mouse, a fixture places the picker above a second field in a plain window,
// so that focus and taps have somewhere else to go. Every change the picker signals is appended to
// a list, which lets a test check what was reported and how often.
Account account(const char* no, const char* name, const char* subType = "cash", double balance = 0)
{
    Account a;
    a.id = QStringLiteral("id-") + QString::fromLatin1(no);
    a.accountNo = QString::fromLatin1(no);
    a.name = QString::fromUtf8(name);
    a.subType = QString::fromLatin1(subType);
    a.type = QStringLiteral("debtor");
    a.balance = balance;
    return a;
}

QStringList numbers(const std::vector<Account>& accounts)
{
    QStringList out;
    for (const Account& a : accounts) out << a.accountNo;
    return out;
}

// Eleven accounts, so a limit of eight really cuts the list. The text 11 is placed at the start of
// numbers, inside numbers and inside names to tell the three apart.
const std::vector<Account> kChart = {
    account("1101", "Main Cash"),          account("1102", "Petty cash"),      account("12", "Bank 11 branch", "bank"),
    account("2110", "Suppliers"),          account("3", "الصندوق 11"),          account("411", "Sales", "trading"),
    account("5", "Rent"),                  account("6", "Fuel"),               account("7", "Water"),
    account("8", "Power"),                 account("9", "Phone"),
};

TEST(AccountPickerQuery, NumbersByPrefixFirstThenNamesAndAtMostTheLimit)
{
    struct Case {
        const char* query;
        QStringList subTypes;
        QStringList expected;
    };
    // The padded CASH finds Main Cash and Petty cash, so outer blanks and letter case do not
    // count. With only bank allowed, 11 loses 1101, 1102 and 3, which are cash accounts, and keeps
    // 12 through its name.
    const Case cases[] = {
        // Empty: the first eight, in the owner's order.
        {"", {}, {"1101", "1102", "12", "2110", "3", "411", "5", "6"}},
        // Number prefixes, then names holding the text; "2110" and "411" hold "11" elsewhere in the number only.
        {"11", {}, {"1101", "1102", "12", "3"}},
        {"  CASH ", {}, {"1101", "1102"}},
        {"الصندوق", {}, {"3"}},
        {"11", {"bank"}, {"12"}},
        {"zz", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(numbers(AccountAutocompletePicker::matches(kChart, c.subTypes, QString::fromUtf8(c.query), 8)), c.expected);
    }
}

class AccountPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(700, 500);
        auto* layout = new QVBoxLayout(&host);
        other = new QLineEdit;
        picker = new AccountAutocompletePicker;
        picker->setAccounts(kChart);
        picker->setShowBalance(true);
        layout->addWidget(picker);
        layout->addWidget(other);
        layout->addStretch();
        // Connected after the accounts are set, so the list holds only what happens from here on.
        QObject::connect(picker, &AccountAutocompletePicker::changed, picker,
                         [this](const std::optional<Account>& a) { reported.push_back(a); });
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // On an X server without a window manager nothing else gives the window the keyboard.
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }
    // Adds to whatever the field already holds; nothing is cleared first.
    void type(const QString& text)
    {
        picker->field()->setFocus();
        QTest::keyClicks(picker->field(), text);
    }

    QWidget host;
    // Both widgets become children of the host through its layout and are deleted with it, so
    // these pointers own nothing.
    QLineEdit* other = nullptr;
    AccountAutocompletePicker* picker = nullptr;
    std::vector<std::optional<Account>> reported;
};

TEST_F(AccountPickerTest, TheKeyboardWalksTheListWithinItsEndsAndEnterChooses)
{
    type(QStringLiteral("110"));
    ASSERT_TRUE(picker->isOpen());
    EXPECT_EQ(numbers(picker->suggestions()), (QStringList{"1101", "1102"}));
    QTest::keyClick(picker->field(), Qt::Key_Up);
    EXPECT_EQ(picker->highlighted(), 0);
    QTest::keyClick(picker->field(), Qt::Key_Down);
    QTest::keyClick(picker->field(), Qt::Key_Down);
    // With two rows, Up stays at 0, the first Down reaches 1 and the second is held there instead
    // of wrapping round to 0.
    EXPECT_EQ(picker->highlighted(), 1);
    QTest::keyClick(picker->field(), Qt::Key_Return);
    EXPECT_FALSE(picker->isOpen());
    // Moving the highlight reports nothing; the single report comes from Return.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0]->accountNo, QStringLiteral("1102"));
    EXPECT_EQ(picker->field()->text(), QStringLiteral("1102 — Petty cash"));
    EXPECT_TRUE(picker->balanceChip()->isVisible());
    EXPECT_TRUE(picker->balanceChip()->text().contains(QStringLiteral("0.00")));

    // Focused again on its choice, it lists as for an empty query.
    picker->field()->setFocus();
    ASSERT_TRUE(picker->isOpen());
    // The text of the choice is not used as a query, which would match no account here; eight is
    // the limit.
    EXPECT_EQ(picker->suggestions().size(), 8u);
    // One more letter and the choice is gone at once.
    QTest::keyClick(picker->field(), Qt::Key_X);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_FALSE(reported[1]);
    EXPECT_FALSE(picker->value());
    EXPECT_EQ(picker->shownTexts(), QStringList{QStringLiteral("لا توجد حسابات مطابقة")});
    // Without suggestions the keys go on to the page: Escape leaves the list open.
    QTest::keyClick(picker->field(), Qt::Key_Escape);
    EXPECT_TRUE(picker->isOpen());
}

TEST_F(AccountPickerTest, EscapeAndATapOutsideCloseTheList)
{
    type(QStringLiteral("1"));
    ASSERT_TRUE(picker->isOpen());
    QTest::keyClick(picker->field(), Qt::Key_Escape);
    EXPECT_FALSE(picker->isOpen());
    // Escape gives up the focus as well as closing the list.
    EXPECT_FALSE(picker->field()->hasFocus());

    type(QStringLiteral("1"));
    ASSERT_TRUE(picker->isOpen());
    // Moving on by keyboard leaves it open; a tap elsewhere closes it.
    other->setFocus();
    EXPECT_TRUE(picker->isOpen());
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_FALSE(picker->isOpen());
    // Typing, opening and closing report nothing as long as no account was chosen.
    EXPECT_TRUE(reported.empty());
}

TEST_F(AccountPickerTest, AChoiceOutsideNewSubTypesOrClearedIsReportedAsNone)
{
    picker->setValue(kChart[0]);
    EXPECT_EQ(picker->field()->text(), QStringLiteral("1101 — Main Cash"));
    picker->setAllowedSubTypes({QStringLiteral("cash"), QStringLiteral("bank")});
    // A value set from code is not reported, and the choice stays because cash is still allowed.
    EXPECT_TRUE(reported.empty());
    picker->setAllowedSubTypes({QStringLiteral("bank")});
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_FALSE(reported[0]);

    // An empty list lifts the restriction; otherwise the cash account set next would fall outside
    // bank.
    picker->setAllowedSubTypes({});
    picker->setValue(kChart[1]);
    ASSERT_TRUE(picker->clearButton()->isVisible());
    QTest::mouseClick(picker->clearButton(), Qt::LeftButton);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_FALSE(reported[1]);
    EXPECT_TRUE(picker->field()->text().isEmpty());
    EXPECT_TRUE(picker->field()->hasFocus());
    EXPECT_EQ(picker->suggestions().size(), 8u);

    picker->setValue(kChart[1]);
    picker->setEnabled(false);
    EXPECT_FALSE(picker->clearButton()->isEnabled());
}

}  // namespace
}  // namespace korval::test
