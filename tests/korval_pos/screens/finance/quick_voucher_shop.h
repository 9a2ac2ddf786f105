#pragma once
// The quick voucher screen opened through the router over a small chart in a real
// database: cash 1211 (holding 1000.00) under 121, bank 1221 under 122, both under 12
// and 1; a customer, a supplier, capital and an expense account; the journal counter at
// "000000041". Accounts are picked as a bookkeeper picks them: typed, then Enter.
#include "../shell_fixture.h"
#include "korval_pos/screens/finance/quick_voucher_screen.h"
#include "korval_pos/services/printing/printer_program.h"
#include "korval_pos/widgets/accounts/account_picker.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/number_field.h"

#include <QMutex>

namespace korval::test {

// Stands in for the printing program; called from the print thread.
class VoucherPrinter final : public PrinterProgram {
public:
    PrintRun print(const QString& path, const QString& address) override;
    QStringList printed();
    bool fails = false;

private:
    QMutex m_mutex;
    QStringList m_paths;
};

class QuickVoucherShop : public ShellFixture {
protected:
    void SetUp() override;

    // "/bond" for a user holding these roles; null when the route refuses.
    BondScreen* openAs(const QStringList& roles);
    BondScreen& screen() { return *m_screen; }
    void pick(AccountAutocompletePicker* picker, const QString& typed);
    void typeAmount(NumberField* field, const QString& digits);
    void usePrimaryPrinter();
    QStringList floating(FloatingMessage::Kind kind);
    long long count(const char* table);
    double balanceOf(const char* accountNo);
    QString accountId(const char* accountNo) { return QStringLiteral("acc-") + QString::fromLatin1(accountNo); }

    VoucherPrinter printer;
    BondScreen* m_screen = nullptr;
};

}  // namespace korval::test
