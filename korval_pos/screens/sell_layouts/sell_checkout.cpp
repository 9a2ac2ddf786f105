/*
 * Carries a payment from the cashier's request to a completed or cancelled sale. A request starts
 * the Checkout on the active tab; its result comes either at once, as a fast sale, or later from a
 * payment dialog, and both ways end in `answered`. While the dialog is open, changes in the tabs
 * are passed on to it, so the cashier sees the current total or learns that the bill has gone. The
 * Checkout's running state guards these steps: it stops a second request and drops an answer that
 * comes when nothing runs.
 */
#include "korval_pos/screens/sell_layouts/sell_checkout.h"

#include "korval_pos/l10n/common_texts.h"
#include "korval_pos/l10n/bill_follow_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/screens/sell_layouts/sell_screen.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_shared/utils/extensions.h"

#include <QPointer>

#include <cmath>

namespace korval {

SellCheckout::SellCheckout(SellScreen& screen, AppProvider& app, SellTabsProvider& tabs, const Stores& stores,
                           PrintService& printing, std::shared_ptr<PaymentDialogs> dialogs)
    : QObject(&screen),
      m_screen(screen),
      m_app(app),
      m_tabs(tabs),
      m_dialogs(std::move(dialogs)),
      m_checkout(app, tabs, stores, printing)
{
    connect(&screen, &SellScreen::checkoutRequested, this, &SellCheckout::request);
    connect(&m_checkout, &Checkout::runningChanged, &screen, &SellScreen::setBusy);
    connect(&m_tabs, &SellTabsProvider::changed, this, &SellCheckout::followTab);
    connect(&m_tabs, &SellTabsProvider::tabOrderBilled, this, &SellCheckout::tellBilled);
}

std::function<std::shared_ptr<PaymentDialogs>(AppContext&)>& SellCheckout::dialogFactory()
{
    // Empty until a caller assigns through the returned reference; the one object then serves the
    // whole process.
    static std::function<std::shared_ptr<PaymentDialogs>(AppContext&)> factory;
    return factory;
}

void SellCheckout::request(const QString& kindName)
{
    // A request while a checkout runs (a second key press) does nothing.
    if (m_checkout.isRunning()) return;
    const Outcome<PaymentKind> kind = paymentKindNamed(kindName);
    if (!kind) return showRefusals(kind.refusals());
    // The tab and the user are checked before the start, so a refusal here leaves no checkout to
    // cancel.
    const SellTab* tab = m_tabs.activeTab();
    if (!tab) return showRefusals({Refusal{RefusalCode::NoActiveTab}});
    const std::optional<User>& user = m_app.user();
    if (!user) return showRefusals({Refusal{RefusalCode::MissingRole, {QStringLiteral("sell")}}});
    const Outcome<Done> started = m_checkout.start(*user, tab->id(), *kind);
    if (!started) return showRefusals(started.refusals());

    if (const std::optional<TransactionResult> fast = m_checkout.fastSellResult()) return answered(*fast);
    // Without dialogs no answer could ever come, so the started checkout is cancelled instead of
    // being left to keep the screen busy.
    if (!m_dialogs) {
        m_checkout.cancel();
        return;
    }
    // The dialog may answer after the screen and this child of it are gone; the guarded pointer is
    // then null and the answer is dropped.
    const QPointer<SellCheckout> self(this);
    const PaymentDialogs::Answer answer = [self](std::optional<TransactionResult> result) {
        if (self) self->answered(result);
    };
    const double total = m_checkout.grandTotal();
    if (*kind == PaymentKind::Cash || *kind == PaymentKind::Dual)
        m_dialogs->askCashOrSplit(m_screen, *kind, total, answer);
    else
        m_dialogs->askSaveOrPrint(m_screen, *kind, total, answer);
}

void SellCheckout::followTab()
{
    if (!m_checkout.isRunning() || !m_dialogs) return;
    const SellTab* tab = m_tabs.tabById(m_checkout.tabId());
    if (!tab) return;
    const BillFollowTexts& s = BillFollowTexts::of();
    // A bill gone elsewhere is told by tellBilled.
    if (m_tabs.billedElsewhere(*tab)) return;
    const double total = m_checkout.grandTotal();
    // Compared in whole hundredths, so floating-point noise is no change: 10.004 against 10.00
    // gives 1000 both times, while 10.01 gives 1001.
    if (std::llround(total * 100) == std::llround(m_checkout.shownTotal() * 100)) return;
    // The new total counts as shown only once a dialog has taken it; otherwise the old one stays,
    // and the next change is still measured against it.
    if (m_dialogs->followBill(total, s.billChangedNoteFormat().arg(isolated(DoubleActions::formatCurrency(total)))))
        m_checkout.totalShown(total);
}

QString SellCheckout::billedText(const QString& tabId, bool note) const
{
    const BillFollowTexts& s = BillFollowTexts::of();
    const SellTab* tab = m_tabs.tabById(tabId);
    const std::optional<QString> by = tab ? m_tabs.billedBy(*tab) : std::nullopt;
    if (by) return s.tableBilledByFormat().arg(isolated(*by));
    return note ? s.tableBilledNote() : s.tableBilled();
}

void SellCheckout::tellBilled(const QString& tabId)
{
    // The dialog of this tab's checkout says it; its answer would be refused.
    if (m_checkout.isRunning() && m_checkout.tabId() == tabId && m_dialogs && m_dialogs->billGone(billedText(tabId, true)))
        return;
    // Also reached for the checkout's own tab when `billGone` returns false, so the news is not
    // lost.
    AlertStack::instance().showAlert({RefusalTexts::of().salesTitle(), billedText(tabId, false)}, true);
}

void SellCheckout::answered(const std::optional<TransactionResult>& result)
{
    if (!m_checkout.isRunning()) return;
    if (!result) {
        m_checkout.cancel();
        return;
    }
    const Outcome<Sell> sale = m_checkout.complete(*result);
    // A refused sale ends here: the focus stays where it is and no success message appears.
    if (!sale) return showRefusals(sale.refusals());
    m_screen.takeFocusForNextSale();
    if (result->save) FloatingMessage::show(&m_screen, CommonTexts::of().savedSuccessfully(), FloatingMessage::Kind::Success);
}

void SellCheckout::showRefusals(const Refusals& refusals) const
{
    const BillFollowTexts& bill = BillFollowTexts::of();
    const QString sales = RefusalTexts::of().salesTitle();
    for (const Refusal& refusal : refusals) {
        // The general card stands for every other code, and for a total mismatch that carries no
        // total.
        MessageData card = refusalCard(refusal);
        // The checkout's words for a bill that went elsewhere or changed under the dialog
        // (the store's own total mismatch carries no total).
        if (refusal.code == RefusalCode::NotAnOpenOrder)
            card = {sales, refusal.args.isEmpty() ? bill.tableBilled() : bill.tableBilledByFormat().arg(isolated(refusal.args[0]))};
        else if (refusal.code == RefusalCode::SaleTotalMismatch && !refusal.args.isEmpty())
            card = {sales, bill.billChangedFormat().arg(isolated(refusal.args[0]))};
        AlertStack::instance().showAlert(card, true);
    }
}

}  // namespace korval
