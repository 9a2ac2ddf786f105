/*
 * Signs a user in on the primary, chosen from a list of users it supplies. The constructor builds
 * the form hidden behind a spinner and asks for the users; their arrival, or a failure, brings the
 * form up. submit() then sends the chosen login and the password, and on success passes the
 * signed-in user to the app state and has the shell open the home page. Failures of both requests
 * go through showFailure(), which picks the text and may offer unlinking. m_loading and
 * m_submitting keep submit() from running too early or twice.
 */
#include "korval_pos/screens/start/pos_login_screen.h"

#include "korval_pos/l10n/terminal_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/start/pos_terminal_shell.h"
#include "korval_pos/services/lan/pos_terminal_api_client.h"
#include "korval_pos/widgets/start/terminal_frame.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/models/user.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace korval {

PosLoginScreen::PosLoginScreen(PosTerminalShell& shell, PosTerminalApiClient& client, Notice notice)
    : QWidget(&shell), m_shell(shell), m_client(client)
{
    TerminalFrame frame = buildTerminalFrame(*this, shell.context(), 460, true, TitleBar::Options{.showUserBar = true});
    m_titleBar = frame.titleBar;
    QWidget* card = frame.column;
    m_spinner = new QLabel(QStringLiteral("⏳"), card);
    // m_spinner is declared as a plain QWidget, which has no setAlignment(), hence the cast.
    static_cast<QLabel*>(m_spinner)->setAlignment(Qt::AlignCenter);
    m_spinner->setStyleSheet(QStringLiteral("font-size: 32px; padding: 24px;"));
    m_form = new QWidget(card);
    auto* f = new QVBoxLayout(m_form);
    f->setContentsMargins(0, 0, 0, 0);
    f->setSpacing(12);
    auto* icon = new QLabel(QStringLiteral("⌨"), m_form);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("font-size: 36px;"));
    m_title = new QLabel(m_form);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: %1;").arg(theme::css(theme::kPrimaryDark)));
    m_userCaption = new QLabel(m_form);
    m_users = new QComboBox(m_form);
    m_users->setMinimumHeight(40);
    m_passwordCaption = new QLabel(m_form);
    m_password = new QLineEdit(m_form);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMinimumHeight(40);
    m_error = terminalErrorBox(m_form);
    m_button = new QPushButton(m_form);
    m_button->setMinimumHeight(46);
    m_button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                           " font-weight: 600; font-size: 15px; } QPushButton:disabled { background: #9E9E9E; }")
                                .arg(theme::css(theme::kBrand)));
    m_unlink = new QPushButton(m_form);
    m_unlink->setMinimumHeight(42);
    m_unlink->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #C62828; border: 1px solid #EF9A9A;"
                                           " border-radius: 12px; font-weight: 600; }"));
    m_unlink->setVisible(false);
    for (QWidget* w : std::initializer_list<QWidget*>{icon, m_title, m_userCaption, m_users, m_passwordCaption, m_password, m_error,
                                                     m_button, m_unlink})
        f->addWidget(w);
    frame.layout->addWidget(m_spinner);
    frame.layout->addWidget(m_form);
    m_form->setVisible(false);
    // Set before retranslate(), which writes it into the error box. A successful loadUsers()
    // leaves it alone, so the reason for coming back is still there when the form appears; a
    // failed one replaces it.
    m_errorText = std::move(notice);

    connect(m_button, &QPushButton::clicked, this, &PosLoginScreen::submit);
    connect(m_password, &QLineEdit::returnPressed, this, &PosLoginScreen::submit);
    connect(m_unlink, &QPushButton::clicked, &m_shell, &PosTerminalShell::confirmUnlink);
    retranslate();
    loadUsers();
}

void PosLoginScreen::retranslate()
{
    const TerminalTexts& t = TerminalTexts::of();
    m_titleBar->setTitle(t.loginTitle());
    m_title->setText(t.posTerminal());
    m_userCaption->setText(t.user());
    m_passwordCaption->setText(t.password());
    m_button->setText(m_submitting ? QStringLiteral("⏳  ") + t.loginTitle() : QStringLiteral("➜  ") + t.loginTitle());
    m_unlink->setText(QStringLiteral("⛓  ") + t.unlinkDevice());
    setTerminalError(m_error, m_errorText ? m_errorText() : QString());
}

void PosLoginScreen::showError(Notice text)
{
    m_errorText = std::move(text);
    setTerminalError(m_error, m_errorText ? m_errorText() : QString());
}

void PosLoginScreen::showFailure(const PosApiException& error)
{
    switch (error.failure) {
    case PosApiFailure::SessionEnded: showError([] { return TerminalTexts::of().sessionEnded(); }); break;
    case PosApiFailure::Revoked:
        showError([] { return TerminalTexts::of().deviceRevoked(); });
        m_unlink->setVisible(true);
        break;
    case PosApiFailure::Pending:
        // The link code is captured as it is now, while the words before it are looked up again on
        // a change of language.
        showError([code = m_client.linkCode()] { return TerminalTexts::of().waitingApproval() + code; });
        break;
    case PosApiFailure::Timeout:
    case PosApiFailure::Network: showError([] { return TerminalTexts::of().primaryUnreachable(); }); break;
    // Other failures bring their own message. It is copied because error is just a reference and
    // the stored function is called again later.
    default: showError([message = error.message] { return message; });
    }
}

void PosLoginScreen::loadUsers()
{
    const QPointer<PosLoginScreen> self(this);
    m_client.fetchUsers([self](const PosApiResult& result) {
        if (!self) return;
        self->m_loading = false;
        self->m_users->clear();
        if (result.ok()) {
            for (const Json& user : result.value) {
                if (!user.is_object()) continue;
                const auto name = user.find("name");
                const auto username = user.find("username");
                // The login name is what submit() sends, so an entry without one cannot be used
                // and is skipped; a missing display name is tolerated.
                if (username == user.end() || !username->is_string()) continue;
                const QString login = qs(username->get<std::string>());
                const QString shown = name != user.end() && name->is_string() ? qs(name->get<std::string>()) : QString();
                // The item shows both names and keeps the login as its data: name "Anna" with
                // username "anna" reads "Anna (anna)", and currentData() gives "anna".
                self->m_users->addItem(shown + QStringLiteral(" (") + login + QLatin1Char(')'), login);
            }
        } else {
            self->showFailure(*result.error);
        }
        // Done after a failure too: the error box and the unlink button lie inside the form and
        // could not be seen while it is hidden.
        self->m_spinner->setVisible(false);
        self->m_form->setVisible(true);
        self->m_password->setFocus();
    });
}

void PosLoginScreen::setSubmitting(bool submitting)
{
    // Set before retranslate(), which picks the button's label by it.
    m_submitting = submitting;
    m_users->setEnabled(!submitting);
    m_password->setEnabled(!submitting);
    m_button->setEnabled(!submitting);
    retranslate();
}

void PosLoginScreen::submit()
{
    // submit() is public, and Enter triggers it as well as the button, so the flags are checked
    // here and not left to the disabled widgets.
    if (m_submitting || m_loading) return;
    // With no users listed, currentData() is an invalid QVariant whose text is empty, so no
    // request goes out.
    const QString username = m_users->currentData().toString();
    if (username.isEmpty()) return;
    // A password of blanks is a password; it is sent as typed.
    if (m_password->text().isEmpty()) {
        showError([] { return TerminalTexts::of().passwordRequired(); });
        return;
    }
    showError({});
    setSubmitting(true);
    const QPointer<PosLoginScreen> self(this);
    m_client.login(username, m_password->text(), [self](const PosApiResult& result) {
        if (!self) return;
        if (result.ok()) {
            // The title bar names the user the primary signed in.
            const auto user = result.value.find("user");
            if (user != result.value.end() && user->is_object()) {
                const auto text = [&](const char* key) {
                    const auto found = user->find(key);
                    return found != user->end() && found->is_string() ? qs(found->get<std::string>()) : QString();
                };
                User signedIn{.id = text("_id"), .name = text("name"), .username = text("username")};
                // A user without a name goes by the login: name "" and username "anna" become name
                // "anna".
                if (signedIn.name.isEmpty()) signedIn.name = signedIn.username;
                if (const auto roles = user->find("roles"); roles != user->end() && roles->is_array())
                    for (const Json& role : *roles)
                        if (role.is_string()) signedIn.roles << qs(role.get<std::string>());
                // Set before /home opens, so the user is already known when that page builds its
                // user bar. A reply without a user object skips this step and leaves the app's
                // user as it was.
                self->m_shell.context().app.setUser(signedIn);
            }
            self->m_shell.open(QStringLiteral("/home"));
            return;
        }
        self->showFailure(*result.error);
        // Unlocks the field before setFocus(), since a disabled widget does not take the focus.
        self->setSubmitting(false);
        self->m_password->setFocus();
    });
}

}  // namespace korval
