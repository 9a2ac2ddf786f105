/*
 * Hosts one page at a time in a stacked layout and swaps it on open(), beginning with the login
 * page from the constructor. The pages are handed this shell along with the API client, and m_page
 * remembers the current one so that open() can retire it and retranslate() can reach it. Unlinking
 * leaves the shell altogether by resetting the navigator to the start route.
 */
#include "korval_pos/screens/start/pos_terminal_shell.h"

#include "korval_pos/l10n/terminal_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/start/pos_login_screen.h"
#include "korval_pos/screens/start/pos_terminal_home_screen.h"
#include "korval_pos/services/lan/pos_terminal_api_client.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/shell/navigator.h"

#include <QPointer>

#include <QStackedLayout>

namespace korval {

PosTerminalShell::PosTerminalShell(AppContext& context, PosTerminalApiClient& client)
    : RoutePage(context), m_client(client), m_stack(new QStackedLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    open(QStringLiteral("/login"));
}

void PosTerminalShell::open(const QString& page, std::function<QString()> notice)
{
    QWidget* next = nullptr;
    if (page == QLatin1String("/home")) {
        next = new PosTerminalHomeScreen(*this, m_client);
    } else {
        // Whoever signed in on the primary is gone with the session: the title bar no
        // longer names them.
        context().app.setUser(std::nullopt);
        next = new PosLoginScreen(*this, m_client, std::move(notice));
    }
    m_stack->addWidget(next);
    m_stack->setCurrentWidget(next);
    // Null on the constructor's first call. The old page goes through deleteLater() because open()
    // may be running inside one of its own handlers, and the page has to live until control is
    // back in the event loop.
    if (m_page) {
        m_stack->removeWidget(m_page);
        m_page->deleteLater();
    }
    m_page = next;
}

void PosTerminalShell::confirmUnlink()
{
    const TerminalTexts& t = TerminalTexts::of();
    // The answer arrives after this method has returned, when the shell may already be destroyed.
    const QPointer<PosTerminalShell> self(this);
    context().modals.open(new ConfirmDialog(t.unlinkDevice(), t.unlinkExplanation(), t.unlinkDevice()), [self](const QVariant& answer) {
        if (!self || !answer.toBool()) return;
        self->m_client.unlink();
        self->context().app.setUser(std::nullopt);
        self->navigator().resetTo(QStringLiteral("/"));
    });
}

void PosTerminalShell::retranslate()
{
    if (auto* login = qobject_cast<PosLoginScreen*>(m_page)) login->retranslate();
    if (auto* home = qobject_cast<PosTerminalHomeScreen*>(m_page)) home->retranslate();
}

}  // namespace korval
