#pragma once
// The buy screen opened through the router in a real window over the buy shop, driven
// as a buyer drives it: scans typed into the window, clicks on the cart and the bar,
// keys on the summary's fields.
#include "buy_shop_fixture.h"
#include "../screenshot_support.h"
#include "korval_pos/screens/buy/buy_screen.h"
#include "korval_pos/services/printing/printer_program.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QMutex>
#include <QTest>

#include <optional>

namespace korval::test {

// Stands in for the printing program; called from the print thread.
class StandInPrinter final : public PrinterProgram {
public:
    PrintRun print(const QString& path, const QString& address) override;
    int calls();
    bool fails = false;

private:
    QMutex m_mutex;
    int m_calls = 0;
};

class BuyScreenFixture : public BuyShopFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A signed-in user with these roles (stored, so the shift opens for them).
    User addBuyer(const QStringList& roles);
    // "/buy" pushed for the user; null when the route refuses.
    BuyScreen* openBuy(const User& user);
    BuyScreen& screen() { return *m_screen; }
    // Types the code into the window as a scanner does (fast keys, then Enter).
    void scan(const QString& code);
    // Picks the supplier through the summary's chooser, as typed.
    void pickSupplier(const QString& typed);
    // Types the discount's digits into the summary's field and leaves it with Enter, or
    // stays in it.
    void typeDiscount(const QString& amount, bool enter = true);
    void press(Qt::Key key);
    // The texts of the floating messages of that kind now shown.
    QStringList floating(FloatingMessage::Kind kind);
    // The dialog of that class once it is the top one; null after 3 s without it.
    template <class Card>
    Card* waitForCard()
    {
        Card* card = nullptr;
        const auto shown = [&] { return (card = qobject_cast<Card*>(window().modals().topCard())) != nullptr; };
        return QTest::qWaitFor(shown, 3000) ? card : nullptr;
    }
    long long count(const char* table);

    StandInPrinter printer;
    User fullBuyer;
    BuyScreen* m_screen = nullptr;
};

}  // namespace korval::test
