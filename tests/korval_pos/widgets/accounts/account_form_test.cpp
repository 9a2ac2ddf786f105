// The account form adding customers and other children of an account: numbering under
// the parent, what is stored from what was typed, refusals, and how the parent shows.
#include "../../providers/sell_shop_fixture.h"

#include "korval_pos/main_window.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/widgets/accounts/account_form.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/l10n/active_language.h"
#include "test_fixtures/shop_owner.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Drives the account form inside the main window's modal host, typing and clicking as a user
// would, and reads the outcome back through the account helper. Opening a form resets a shared
// flag and result, and the callback handed to the host fills them when the form closes. A test
// therefore tells a save (closed, with an id) from a dismissal (closed, invalid result) and from a
// refusal (still open). Refusals are also checked by counting the accounts before and after.
class AccountFormTest : public SellShopFixture {
protected:
    void SetUp() override
    {
        SellShopFixture::SetUp();
        startWindow();
        // Who keeps the chart: each parent asks for its own right.
        app().setUser(addUser(QStringLiteral("Keeper"), QStringLiteral("keeper"), QStringLiteral("pw"),
                              {QStringLiteral("customers"), QStringLiteral("suppliers"), QStringLiteral("bonds")}));
    }
    // Opens the form under the parent; result holds the stored id once it closes.
    AccountForm* open(const Account& parent)
    {
        // A test may open several forms in turn; without this reset, an earlier close would pass
        // for the close of the new form.
        m_result = QVariant();
        m_closed = false;
        auto* form = new AccountForm(app(), *service().accountHelper, parent);
        // Runs for the close button as well as for a save, so the flag alone does not show that
        // anything was stored.
        window().modals().open(form, [this](const QVariant& result) {
            m_closed = true;
            m_result = result;
        });
        return form;
    }
    // Dereferenced without a check, so the fixture's chart must hold the customers account, number
    // 125.
    Account parent125() { return *app().customers(); }

    QVariant m_result;
    bool m_closed = false;
};

TEST_F(AccountFormTest, ANewCustomerIsNumberedUnderItsParentAndStoredAsTyped)
{
    AccountForm* form = open(parent125());
    QTest::keyClicks(form->nameField(), QStringLiteral("  Sara Adam  "));
    QTest::keyClicks(form->phoneField(), QStringLiteral("   "));
    QTest::keyClicks(form->taxNoField(), QStringLiteral("30a1-2"));  // digits only
    EXPECT_EQ(form->taxNoField()->text(), QStringLiteral("3012"));
    form->addressField()->setFocus();
    QTest::keyClicks(form->addressField(), QStringLiteral("  "));
    form->creditLimitField()->setFocus();
    // With the whole text selected, the typed digits replace what the field opened with instead of
    // joining it.
    form->creditLimitField()->selectAll();
    // Typed as it is read: 500 is five hundred.
    QTest::keyClicks(form->creditLimitField(), QStringLiteral("500"));
    // No decimals are added while typing, although an edit opens a stored 1500 as 1500.00.
    EXPECT_EQ(form->creditLimitField()->text(), QStringLiteral("500"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);

    ASSERT_TRUE(m_closed);
    const std::optional<Account> stored = service().accountHelper->findAccount(m_result.toString());
    ASSERT_TRUE(stored);
    // The chart already has 12501 and 12502 under 125, so the third child gets 03.
    EXPECT_EQ(stored->accountNo, QStringLiteral("12503"));
    EXPECT_EQ(stored->name, QStringLiteral("Sara Adam"));
    // The two blank fields end differently: the phone is stored as an empty text, the address as
    // no value at all.
    EXPECT_EQ(stored->phone, QString());
    EXPECT_EQ(stored->taxNo, QStringLiteral("3012"));
    EXPECT_FALSE(stored->address);
    EXPECT_DOUBLE_EQ(stored->creditLimit, 500);
    EXPECT_DOUBLE_EQ(stored->balance, 0);
    EXPECT_EQ(stored->parentNo, QStringLiteral("125"));
    // Type and sub type are not typed anywhere in this test; they come from the parent.
    EXPECT_EQ(stored->type, parent125().type);
    EXPECT_EQ(stored->subType, parent125().subType);
    EXPECT_FALSE(stored->isPrimary);
}

TEST_F(AccountFormTest, NumbersSkipTakenOnesAndOtherParentsTakeThreeDigits)
{
    AccountHelper& accounts = *service().accountHelper;
    // 12501 and 12502 exist; add 12503 to 12505 and delete 12502: the count gives 12505,
    // which is taken, so the next is 12506.
    for (const char* no : {"12503", "12504", "12505"})
        ASSERT_TRUE(accounts.createAccount(shopOwner(), sampleAccount(QStringLiteral("c-") + QLatin1String(no), QLatin1String(no),
                                                         QStringLiteral("debtor"), QStringLiteral("125"))));
    ASSERT_EQ(*accounts.deleteAccount(shopOwner(), customerOmar), 1);
    // Four children are left (12501, 12503, 12504, 12505), so the count points to a fifth, 12505.
    // The search goes upwards from there, which is why the gap at 12502 is not filled again.
    EXPECT_EQ(accounts.nextChildAccountNo(QStringLiteral("125")), QStringLiteral("12506"));

    const Account nine = *accounts.createAccount(shopOwner(), sampleAccount(QStringLiteral("acc-9"), QStringLiteral("9"),
                                                               QStringLiteral("debtor"), std::nullopt));
    // Outside customers and suppliers a child takes three digits of its own.
    EXPECT_EQ(accounts.nextChildAccountNo(QStringLiteral("9")), QStringLiteral("9001"));
    AccountForm* form = open(nine);
    QTest::keyClicks(form->nameField(), QStringLiteral("Other"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(m_closed);
    // Asking the helper for the next number reserved nothing; the form reaches the same 9001
    // because no child was added in between.
    EXPECT_EQ(accounts.findAccount(m_result.toString())->accountNo, QStringLiteral("9001"));

    // Ten children: the prefix is followed by 10.
    for (int i = 6; i <= 9; ++i) {
        const QString no = QStringLiteral("1250%1").arg(i);
        ASSERT_TRUE(accounts.createAccount(shopOwner(), sampleAccount(QStringLiteral("c-") + no, no, QStringLiteral("debtor"),
                                                         QStringLiteral("125"))));
    }
    // Eight children exist now, so the count points to 12509, which is taken, and the next is 10.
    // The zero after 125 belongs to the prefix and is not padding: 1250 followed by 10 gives
    // 125010, not 12510.
    EXPECT_EQ(accounts.nextChildAccountNo(QStringLiteral("125")), QStringLiteral("125010"));
}

TEST_F(AccountFormTest, AUserWithoutTheParentsRightIsRefusedInTheLanguageShown)
{
    // Replaces the keeper from SetUp, so the right that the customers account asks for is now
    // missing.
    app().setUser(addUser(QStringLiteral("Buyer"), QStringLiteral("buyer"), QStringLiteral("pw"), {QStringLiteral("buy")}));
    const int before = service().accountHelper->countAccounts();
    struct Case {
        UiLanguage language;
        const char* text;
    };
    const Case cases[] = {
        {UiLanguage::English, "You do not have the permission \"Customers\"."},
        {UiLanguage::Arabic, "ليس لديك صلاحية \"العملاء\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ActiveLanguage::set(c.language);
        // Messages from the pass before are still children of the window. They are deleted here
        // because the comparison below expects exactly one error.
        qDeleteAll(window().findChildren<FloatingMessage*>());
        AccountForm* form = open(parent125());
        // A valid name leaves the missing right as the only reason for a refusal.
        QTest::keyClicks(form->nameField(), QStringLiteral("Sara"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_FALSE(m_closed);
        QStringList shown;
        for (auto* message : window().findChildren<FloatingMessage*>())
            if (message->kind() == FloatingMessage::Kind::Error) shown << message->text();
        EXPECT_EQ(shown, QStringList{QString::fromUtf8(c.text)});
        // The refusal left the form open, so it is closed here before the next pass opens another.
        QTest::mouseClick(form->closeButton(), Qt::LeftButton);
    }
    EXPECT_EQ(service().accountHelper->countAccounts(), before);
}

TEST_F(AccountFormTest, MissingNameOrCreditLimitIsRefusedAndNothingIsWritten)
{
    const int before = service().accountHelper->countAccounts();
    struct Case {
        const char* name;
        const char* typedName;
        const char* limit;  // typed over the limit; nullptr: left as it opened
        const char* nameError;
        const char* limitError;
    };
    // Each case spoils one field only, so it also shows that a fault in one field is not reported
    // at the other. For the blank name the limit stays as the form opened it, which is valid.
    const Case cases[] = {
        {"blank name", "   ", nullptr, "Name is required", ""},
        {"cleared credit limit", "Sara", "", "", "Credit limit is required"},
        {"a grouping comma", "Sara", "1,500", "", "Use . for decimals"},
        {"sixteen digits", "Sara", "1234567890123456", "", "At most 999,999,999.99"},
        {"a negative limit", "Sara", "-5", "", "No negative numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AccountForm* form = open(parent125());
        QTest::keyClicks(form->nameField(), QString::fromLatin1(c.typedName));
        if (c.limit) {
            form->creditLimitField()->setFocus();
            form->creditLimitField()->selectAll();
            // Needed for the cleared limit: typing an empty text sends no keys, so the selection
            // alone would leave the old value in place.
            QTest::keyClick(form->creditLimitField(), Qt::Key_Backspace);
            QTest::keyClicks(form->creditLimitField(), QString::fromLatin1(c.limit));
            // The comma, the minus sign and all sixteen digits stay in the field, unlike the tax
            // number field, which drops what is not a digit. Here the bad text is kept and
            // answered with a message.
            EXPECT_EQ(form->creditLimitField()->text(), QString::fromLatin1(c.limit));
        }
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_FALSE(m_closed);
        EXPECT_EQ(form->nameError(), QString::fromLatin1(c.nameError));
        EXPECT_EQ(form->creditLimitError(), QString::fromLatin1(c.limitError));
        QTest::mouseClick(form->closeButton(), Qt::LeftButton);
        EXPECT_TRUE(m_closed);
        EXPECT_FALSE(m_result.isValid());
    }
    EXPECT_EQ(service().accountHelper->countAccounts(), before);
}

// An edit shows the account, writes only what the form shows and keeps the rest as
// stored; an account deleted meanwhile is refused and not written again.
TEST_F(AccountFormTest, EditingChangesOnlyWhatTheFormShows)
{
    AccountHelper& accounts = *service().accountHelper;
    Account huda = customerHuda;
    huda.creditLimit = 1500;
    huda.address = QStringLiteral("Khartoum 2");
    huda.taxNo = QStringLiteral("300");
    // Huda gets a limit, an address and a tax number first, so that the edit has real values to
    // show, to clear and to keep.
    ASSERT_TRUE(accounts.updateAccount(bookkeeper, huda));
    // Read back so that the form and the comparisons below start from the row as stored.
    huda = *accounts.findAccount(*huda.id);

    // Does the same as open, but hands the form an account as well, which makes it an edit instead
    // of an addition.
    const auto openEdit = [&](const Account& account) {
        m_result = QVariant();
        m_closed = false;
        auto* form = new AccountForm(app(), accounts, parent125(), account);
        window().modals().open(form, [this](const QVariant& result) {
            m_closed = true;
            m_result = result;
        });
        return form;
    };
    ActiveLanguage::set(UiLanguage::Arabic);
    AccountForm* form = openEdit(huda);
    EXPECT_EQ(form->title(), QStringLiteral("Update عميل"));
    EXPECT_EQ(form->saveButton()->text(), QStringLiteral("✔ تحديث"));
    ActiveLanguage::set(UiLanguage::English);
    // Rewrites the texts of the form that is already open, so one form is checked in both
    // languages.
    form->retranslate();
    EXPECT_EQ(form->title(), QStringLiteral("Update Customer"));
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Huda Salem"));
    EXPECT_EQ(form->phoneField()->text(), QStringLiteral("0501234567"));
    EXPECT_EQ(form->taxNoField()->text(), QStringLiteral("300"));
    EXPECT_EQ(form->addressField()->toPlainText(), QStringLiteral("Khartoum 2"));
    EXPECT_EQ(form->creditLimitField()->text(), QStringLiteral("1500.00"));

    form->phoneField()->clear();
    form->addressField()->clear();
    form->nameField()->selectAll();
    // The blanks around the name are typed on purpose: the stored name must come back without
    // them.
    QTest::keyClicks(form->nameField(), QStringLiteral(" Huda Adam "));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(m_closed);
    EXPECT_EQ(m_result.toString(), *huda.id);
    const Account stored = *accounts.findAccount(*huda.id);
    EXPECT_EQ(stored.name, QStringLiteral("Huda Adam"));
    // As when adding, a cleared phone becomes an empty text and a cleared address becomes no
    // value.
    EXPECT_EQ(stored.phone, QString());
    EXPECT_FALSE(stored.address);
    EXPECT_EQ(stored.taxNo, QStringLiteral("300"));
    EXPECT_DOUBLE_EQ(stored.creditLimit, 1500);
    // These four are not among the fields checked above, so they must survive the save unchanged.
    // The parent number is unwrapped with value_or because the braced list needs tuples of one
    // type.
    for (const auto& [field, now, was] : {std::tuple{"accountNo", stored.accountNo, huda.accountNo},
                                          std::tuple{"parentNo", stored.parentNo.value_or(QString()), huda.parentNo.value_or(QString())},
                                          std::tuple{"type", stored.type, huda.type},
                                          std::tuple{"subType", stored.subType, huda.subType}})
        EXPECT_EQ(now, was) << field;

    // Deleted meanwhile: refused, nothing is written back.
    const int before = accounts.countAccounts();
    form = openEdit(*accounts.findAccount(*customerOmar.id));
    // The order matters: the form has to be open on the account before it is deleted, so that the
    // save meets a row that is gone.
    ASSERT_EQ(*accounts.deleteAccount(shopOwner(), customerOmar), 1);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(m_closed);
    EXPECT_FALSE(accounts.findAccount(*customerOmar.id));
    // The one account less is the deletion above; a save that wrote the account again would bring
    // the count back to its old value.
    EXPECT_EQ(accounts.countAccounts(), before - 1);
}

TEST_F(AccountFormTest, TheParentDecidesHowTheFormPresentsTheAccount)
{
    // The chart keeps its customers and suppliers accounts as "debtor" and "creditor":
    // they are still shown as customers and suppliers.
    const Account suppliers = *app().suppliers();
    // Has the type of the customers account but another number, so it gets the general title: the
    // type debtor alone does not make an account a customer.
    const Account other{.name = QStringLiteral("Debtors"), .accountNo = QStringLiteral("9"),
                        .type = QStringLiteral("debtor")};
    // Here the type itself says customers, which is enough although the number is not 125.
    const Account typed{.name = QStringLiteral("C"), .accountNo = QStringLiteral("8"),
                        .type = QStringLiteral("customers")};
    struct Case {
        Account parent;
        const char* english;
        const char* arabic;
    };
    const Case cases[] = {
        {parent125(), "Add Customer", "Add عميل"},
        {typed, "Add Customer", "Add عميل"},
        {suppliers, "Add Supplier", "Add المورد"},
        {other, "Add Account Type", "Add نوع الحساب"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        ActiveLanguage::set(UiLanguage::English);
        // The form is a temporary that ends with this statement. Its title can be read without a
        // modal host, and a new form is built for each language.
        EXPECT_EQ(AccountForm(app(), *service().accountHelper, c.parent).title(), QString::fromUtf8(c.english));
        ActiveLanguage::set(UiLanguage::Arabic);
        EXPECT_EQ(AccountForm(app(), *service().accountHelper, c.parent).title(), QString::fromUtf8(c.arabic));
    }
    // The colours are asked of the class itself, without a form: green for the customers account,
    // blue for the suppliers account.
    EXPECT_EQ(AccountForm::primaryColor(parent125()), QColor(0x43, 0xA0, 0x47));
    EXPECT_EQ(AccountForm::primaryColor(suppliers), QColor(0x1E, 0x88, 0xE5));
}

}  // namespace
}  // namespace korval::test
