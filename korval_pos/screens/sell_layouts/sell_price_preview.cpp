/*
 * Turns the cart into a stored quotation, or a stored quotation back into cart lines, depending on
 * whether the active tab has lines. Both paths are split by a dialog: save() goes on in saved(),
 * load() in loadLines(), each from a callback that does nothing when it gets an empty optional.
 * The active tab can change in between, so those later steps read it afresh, and saving carries
 * the quoted tab's id along.
 */
#include "korval_pos/screens/sell_layouts/sell_price_preview.h"

#include "korval_pos/l10n/buy_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/screens/sell_layouts/sell_screen.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/buy/price_preview_list_dialog.h"
#include "korval_pos/widgets/buy/price_preview_save_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_shared/utils/log.h"

#include <QPointer>

#include <algorithm>
#include <exception>

namespace korval {

SellPricePreview::SellPricePreview(SellScreen& screen, AppProvider& app, SellTabsProvider& tabs, ModalHost& modals,
                                   const Stores& stores, PrintService& printing)
    : QObject(&screen),
      m_screen(screen),
      m_app(app),
      m_tabs(tabs),
      m_modals(modals),
      m_stores(stores),
      m_printing(printing)
{
    // The hook sits in the screen and may outlast this object, so it holds a QPointer and does
    // nothing once that is null.
    const QPointer<SellPricePreview> self(this);
    screen.hooks.pricePreview = [self](SellScreen&) {
        if (self) self->run();
    };
}

void SellPricePreview::run()
{
    if (m_screen.isBusy()) return;
    const SellTab* tab = m_tabs.activeTab();
    if (!tab) return;
    if (tab->sellItems().empty()) load();
    else save();
}

// Called only from run(), which has made sure of an active tab; without one this would dereference
// null.
void SellPricePreview::save()
{
    const SellTab& tab = *m_tabs.activeTab();
    const TabTotals totals = m_tabs.totals(tab);
    const QString tabId = tab.id();
    const QPointer<SellPricePreview> self(this);
    // The lines as the cart prices them, with the cart discount spread over them; the
    // fees belong to an invoice, not to the quotation.
    PricePreviewSaveDialog::ask(m_modals, m_app, m_stores.pricePreviews, m_stores.ledger, m_tabs.pricedLines(tab),
                                totals.tax, totals.discount, totals.linesTotal, tab.customer(),
                                [self, tabId](std::optional<PricePreview> stored) {
                                    if (self && stored) self->saved(tabId, *stored);
                                });
}

void SellPricePreview::saved(const QString& tabId, const PricePreview& preview)
{
    // The preview is stored by now. If the screen has been left, the document is not shown and the
    // tab keeps its lines, because clearing hangs on the document view's callback.
    if (!m_screen.isVisible()) return;
    const QPointer<SellPricePreview> self(this);
    try {
        PricePreviewListDialog::showDocument(m_modals, m_app, m_printing, preview, [self, tabId] {
            if (!self) return;
            // Only the tab that was quoted, and only while it is still the one shown.
            const SellTab* active = self->m_tabs.activeTab();
            if (active && active->id() == tabId) self->m_tabs.clearActiveTab();
        });
    } catch (const std::exception& e) {
        // The preview stays stored; the tab keeps its lines.
        m_screen.itemInput().handleError(BuyTexts::of().sellFailedSavePreview(), QString::fromUtf8(e.what()));
    }
}

void SellPricePreview::load()
{
    const QPointer<SellPricePreview> self(this);
    PricePreviewListDialog::ask(m_modals, m_app, m_stores.pricePreviews, m_printing,
                                [self](std::optional<PricePreview> picked) {
                                    if (self && picked) self->loadLines(*picked);
                                });
}

void SellPricePreview::loadLines(const PricePreview& preview)
{
    const BuyTexts& s = BuyTexts::of();
    // Checked before the tab is touched: quantities 2, 0, 1 refuse all three lines, not just the
    // second.
    if (std::any_of(preview.items.begin(), preview.items.end(), [](const PricePreviewItem& l) { return !(l.qty > 0); })) {
        logLine(QStringLiteral("[sell] ") + s.sellFailedLoadPreview() + QStringLiteral(": a line's quantity is not positive"));
        m_screen.itemInput().showError(s.previewQuantityNotPositive());
        return;
    }
    try {
        const SellTab* tab = m_tabs.activeTab();
        if (!tab) return;
        std::vector<SellItem> lines;
        // A preview with lines p1, p2 loaded into a tab that now holds k gives p1, p2, k.
        for (const PricePreviewItem& l : preview.items) lines.push_back(l.toSellItem());
        // Whatever the tab took meanwhile stays below the preview's lines.
        for (const SellTab::Line& kept : tab->sellItems()) lines.push_back(*kept);
        // An account that no longer exists matches nothing, and the tab's customer is then left as
        // it was.
        if (preview.customer) {
            for (const Account& a : m_stores.ledger.accounts()) {
                if (a.id == preview.customer) {
                    m_tabs.updateActiveTabCustomer(a);
                    break;
                }
            }
        }
        m_tabs.updateActiveTabItems(lines);
    } catch (const std::exception& e) {
        m_screen.itemInput().handleError(s.sellFailedLoadPreview(), QString::fromUtf8(e.what()));
        return;
    }
    // Reached only after the update went through, so the message means the lines are in. On a
    // hidden screen they are loaded without it.
    if (m_screen.isVisible()) FloatingMessage::show(&m_screen, s.previewLoaded(), FloatingMessage::Kind::Success);
}

}  // namespace korval
