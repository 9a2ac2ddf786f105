/*
 * Prepares a shop with a small chart of accounts and drives the quick voucher screen as a user
 * would, through focus and key presses. SetUp fills the database and installs the recording
 * printer; a test then opens the screen with openAs, which stores the pointer that screen()
 * dereferences, and fills it in with pick and typeAmount. Results are read back from outside the
 * screen: floating messages from the window, row counts and balances from the database, printed
 * paths from the printer. The printer is called from the print thread while the test reads it, so
 * its list of paths is kept behind a mutex.
 */
#include "quick_voucher_shop.h"

#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/database_service.h"

#include <QLineEdit>
#include <QMutexLocker>
#include <QTest>

namespace korval::test {

// The path is recorded before the outcome is chosen, so a job that fails is still listed by
// printed().
PrintRun VoucherPrinter::print(const QString& path, const QString&)
{
    QMutexLocker lock(&m_mutex);
    m_paths << path;
    return fails ? PrintRun{.outcome = PrintRun::Outcome::Failed, .exitCode = 3, .output = QStringLiteral("paper out")}
                 : PrintRun{};
}

// Returns a copy taken under the lock, so the caller can go through it while the print thread adds
// more paths.
QStringList VoucherPrinter::printed()
{
    QMutexLocker lock(&m_mutex);
    return m_paths;
}

void QuickVoucherShop::SetUp()
{
    ShellFixture::SetUp();
    openServiceWithDevice();
    struct Row {
        const char* no;
        const char* name;
        const char* type;
        const char* subType;
        const char* parent;
        bool primary;
        double balance;
    };
    // Parents stand before their children. The parent is named outright because it can't be worked
    // out by dropping a digit: 51801 hangs directly under 5. The 1000 held by 1211 is repeated in
    // 121, 12 and 1, so the groups agree with their only funded leaf from the start.
    const Row rows[] = {
        {"1", "الأصول", "debtor", "budget", nullptr, true, 1000},
        {"12", "الأصول المتداولة", "debtor", "budget", "1", true, 1000},
        {"121", "النقدية", "debtor", "cash", "12", true, 1000},
        {"1211", "الخزينة", "debtor", "cash", "121", false, 1000},
        {"122", "البنوك", "debtor", "bank", "12", true, 0},
        {"1221", "بنك النيل", "debtor", "bank", "122", false, 0},
        {"125", "العملاء", "debtor", "customer", "12", true, 0},
        {"12501", "هدى", "debtor", "customer", "125", false, 0},
        {"128", "أرصدة أخرى", "debtor", "budget", "12", true, 0},
        {"12801", "عهد", "debtor", "budget", "128", false, 0},
        {"2", "الخصوم", "creditor", "budget", nullptr, true, 0},
        {"211", "الموردون", "creditor", "supplier", "2", true, 0},
        {"21101", "مورد الشاي", "creditor", "supplier", "211", false, 0},
        {"3", "حقوق الملكية", "creditor", "equity", nullptr, true, 0},
        {"3101", "رأس المال", "creditor", "capital", "3", false, 0},
        {"5", "المصروفات", "debtor", "profits_and_losses", nullptr, true, 0},
        {"51801", "إيجار", "debtor", "expense", "5", false, 0},
    };
    std::vector<Account> accounts;
    for (const Row& r : rows) {
        // The id carries a prefix, as in "acc-1211", while the parent is given as a bare account
        // number. A null parent becomes nullopt and marks a top account.
        Account a = sampleAccount(accountId(r.no), QString::fromLatin1(r.no), QString::fromLatin1(r.type),
                                  r.parent ? std::optional(QString::fromLatin1(r.parent)) : std::nullopt, r.balance);
        a.name = QString::fromUtf8(r.name);
        a.subType = QString::fromLatin1(r.subType);
        a.isPrimary = r.primary;
        a.isGeneral = r.parent == nullptr;
        accounts.push_back(a);
    }
    insertAccounts(accounts);
    // There is no WHERE clause, so the counter is set in every device row; the row has to exist by
    // now, which is why the device is opened first.
    db().execute(QStringLiteral("UPDATE device SET currentJournalEntry = '000000041'"));
    printerProgram = &printer;
}

// When the route refuses, m_screen keeps its earlier value, so a test must check the returned
// pointer before it uses screen().
BondScreen* QuickVoucherShop::openAs(const QStringList& roles)
{
    const User user = addUser(QStringLiteral("سلمى"), QStringLiteral("salma"), QStringLiteral("pw12"), roles);
    openWindow(QStringLiteral("/device-mode"));
    app().setUser(user);
    if (!navigator().push(QStringLiteral("/bond"))) return nullptr;
    m_screen = topAs<BondScreen>();
    return m_screen;
}

// Selecting the old text first makes the typed text replace it, so a picker can be used twice.
// Return is what commits the choice.
void QuickVoucherShop::pick(AccountAutocompletePicker* picker, const QString& typed)
{
    picker->field()->setFocus();
    picker->field()->selectAll();
    QTest::keyClicks(picker->field(), typed);
    QTest::keyClick(picker->field(), Qt::Key_Return);
}

// Unlike pick, no Return is sent: the amount counts as typed, and the focus stays in the field.
void QuickVoucherShop::typeAmount(NumberField* field, const QString& digits)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, digits);
}

void QuickVoucherShop::usePrimaryPrinter()
{
    service().printersCache = {PosPrinter{.id = QStringLiteral("p1"), .name = QStringLiteral("Office"),
                                          .address = QStringLiteral("office-1"), .type = QStringLiteral("A4"),
                                          .isPrimary = true}};
}

// Searches the whole widget tree under the window, so it reports the messages that exist at the
// moment of the call.
QStringList QuickVoucherShop::floating(FloatingMessage::Kind kind)
{
    QStringList texts;
    for (auto* message : window().findChildren<FloatingMessage*>())
        if (message->kind() == kind) texts << message->text();
    return texts;
}

// A table name can't be bound as a parameter, so it is joined into the text. COUNT(*) yields a row
// even for an empty table, so the result is dereferenced unchecked.
long long QuickVoucherShop::count(const char* table)
{
    return (*db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QString::fromLatin1(table)))["n"].get<long long>();
}

// An unknown account gives -999999, a figure no test balance comes near, so a mistyped number
// fails the comparison instead of crashing.
double QuickVoucherShop::balanceOf(const char* accountNo)
{
    const auto row = db().queryOne(QStringLiteral("SELECT balance FROM accounts WHERE accountNo = ?"), {accountNo});
    return row ? (*row)["balance"].get<double>() : -999999;
}

}  // namespace korval::test
