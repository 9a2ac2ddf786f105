/*
 * Links this PC to a chosen primary in two stages on the same page. submit() checks the nickname
 * and sends the link request; a good reply is stored in the app state and starts the timer, and
 * from then on poll() asks for the link's status until it is approved or revoked. The running
 * timer is itself the mark of the waiting stage, while m_busy spans both stages and keeps the form
 * locked. Replies arrive in callbacks, which hold the screen through a QPointer because it may be
 * closed before they come.
 */
#include "korval_pos/screens/start/pos_link_confirm_screen.h"

#include "korval_pos/l10n/terminal_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/lan/pos_terminal_api_client.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/start/terminal_frame.h"
#include "korval_pos/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace korval {

namespace {

// "company · shop", either alone, or empty.
QString posLinkPrimaryName(const Json& reply)
{
    auto text = [&](const char* key) {
        const auto found = reply.find(key);
        return found != reply.end() && found->is_string() ? qs(found->get<std::string>()) : QString();
    };
    const QString company = text("companyName");
    const QString shop = text("shopName");
    // With one part empty the sum is just the other part, without a separator: "Nord" and "" give
    // "Nord", while "Nord" and "Kiosk" give "Nord · Kiosk".
    if (company.isEmpty() || shop.isEmpty()) return company + shop;
    return company + QStringLiteral(" · ") + shop;
}

}  // namespace

PosLinkConfirmScreen::PosLinkConfirmScreen(AppContext& context, PosTerminalApiClient& client, QString primaryLabel)
    : RoutePage(context), m_client(client), m_label(std::move(primaryLabel))
{
    TerminalFrame frame = buildTerminalFrame(*this, context, 480, true, TitleBar::Options{.showBack = true});
    m_titleBar = frame.titleBar;
    QWidget* card = frame.column;
    m_heading = new QLabel(card);
    m_detail = new QLabel(m_label, card);
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detail->setWordWrap(true);
    for (QLabel* l : {m_heading, m_detail})
        l->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: %1;").arg(theme::css(theme::kPrimaryDark)));
    m_explanation = new QLabel(card);
    m_explanation->setWordWrap(true);
    m_explanation->setStyleSheet(QStringLiteral("color: #546E7A; font-size: 13px;"));
    m_nicknameCaption = new QLabel(card);
    // The default nickname is real text here and can be sent as it stands. As the placeholder it
    // is a mere hint: once the field is cleared, submit() sees an empty nickname and asks for one.
    m_nickname = new QLineEdit(PosTerminalApiClient::defaultNickname(), card);
    m_nickname->setPlaceholderText(PosTerminalApiClient::defaultNickname());
    m_nickname->setMinimumHeight(40);
    m_error = terminalErrorBox(card);
    m_waiting = new QLabel(card);
    m_waiting->setWordWrap(true);
    m_waiting->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 10px 12px; font-weight: 600;")
                                 .arg(theme::css(theme::kPrimary, 0.12), theme::css(theme::kPrimaryDark)));
    m_waiting->setVisible(false);
    m_button = new QPushButton(card);
    m_button->setMinimumHeight(46);
    m_button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                           " font-weight: 600; font-size: 15px; } QPushButton:disabled { background: #9E9E9E; }")
                                .arg(theme::css(theme::kBrand)));
    auto* icon = new QLabel(QStringLiteral("⛓"), card);
    icon->setStyleSheet(QStringLiteral("font-size: 32px;"));
    frame.layout->addWidget(icon);
    auto* headingRow = new QHBoxLayout();
    headingRow->setSpacing(0);
    headingRow->addWidget(m_heading, 0, Qt::AlignTop);
    // Beside its words in either direction; a Latin name would otherwise run to the far side in Arabic.
    headingRow->addWidget(m_detail);
    headingRow->addStretch(1);
    frame.layout->addLayout(headingRow);
    frame.layout->addWidget(m_explanation);
    frame.layout->addWidget(m_nicknameCaption);
    frame.layout->addWidget(m_nickname);
    frame.layout->addWidget(m_error);
    frame.layout->addWidget(m_waiting);
    frame.layout->addWidget(m_button);

    // The timer must exist before retranslate() runs below, since that calls isWaiting(), which
    // reads m_poll.
    m_poll = new QTimer(this);
    m_poll->setInterval(kPollMs);
    connect(m_poll, &QTimer::timeout, this, &PosLinkConfirmScreen::poll);
    connect(m_button, &QPushButton::clicked, this, &PosLinkConfirmScreen::submit);
    connect(m_nickname, &QLineEdit::returnPressed, this, &PosLinkConfirmScreen::submit);
    retranslate();
}

bool PosLinkConfirmScreen::isWaiting() const { return m_poll->isActive(); }

void PosLinkConfirmScreen::retranslate()
{
    const TerminalTexts& t = TerminalTexts::of();
    m_titleBar->setTitle(t.linkDevice());
    m_heading->setText(t.linkTo());
    m_explanation->setText(t.nicknameExplanation());
    m_nicknameCaption->setText(t.deviceNickname());
    m_button->setText(m_busy ? QStringLiteral("⏳  ") + t.linking() : QStringLiteral("✓  ") + t.linkDevice());
    if (isWaiting()) m_waiting->setText(t.waitingApproval() + m_client.linkCode());
    setTerminalError(m_error, m_errorText ? m_errorText() : QString());
}

void PosLinkConfirmScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_nickname->setEnabled(!busy);
    m_button->setEnabled(!busy);
    retranslate();
}

void PosLinkConfirmScreen::showError(std::function<QString()> text)
{
    // Kept as a function, not a string, so that retranslate() can call it again; an empty function
    // stands for no error and yields an empty text.
    m_errorText = std::move(text);
    setTerminalError(m_error, m_errorText ? m_errorText() : QString());
}

void PosLinkConfirmScreen::submit()
{
    // Enter in the nickname field and the button both lead here, and a second call during the
    // request or the wait for approval must not send another link request.
    if (m_busy || isWaiting()) return;
    const QString nickname = m_nickname->text().trimmed();
    if (nickname.isEmpty()) {
        showError([] { return TerminalTexts::of().nicknameRequired(); });
        return;
    }
    showError({});
    setBusy(true);
    const QPointer<PosLinkConfirmScreen> self(this);
    m_client.link(nickname, [self](const PosApiResult& result) {
        if (!self) return;
        if (!result.ok()) {
            // Copies the text, as the stored function outlives the result reference. Its wording
            // is therefore fixed now, unlike the messages that ask TerminalTexts again.
            self->showError([message = result.error->toString()] { return message; });
            self->setBusy(false);
            return;
        }
        const auto id = result.value.find("deviceId");
        const std::optional<QString> deviceId =
            id != result.value.end() && id->is_string() ? std::optional(qs(id->get<std::string>())) : std::nullopt;
        // The link is stored before its approval is known. m_busy is left true, so the nickname
        // and the button stay locked during the wait.
        self->app().setPrimaryLink(deviceId, posLinkPrimaryName(result.value), std::nullopt);
        self->waitForApproval();
    });
}

void PosLinkConfirmScreen::waitForApproval()
{
    // Started first, because retranslate() fills in the waiting text only while the timer runs.
    // The direct poll() then saves waiting 2 s for the first question.
    m_poll->start();
    m_waiting->setVisible(true);
    retranslate();
    poll();
}

void PosLinkConfirmScreen::poll()
{
    if (m_polling) return;  // one question at a time: a slow primary is not asked twice
    m_polling = true;
    const QPointer<PosLinkConfirmScreen> self(this);
    m_client.linkStatus([self](const PosApiResult& result) {
        if (!self) return;
        // Cleared ahead of the returns below; left set, it would make the later ticks return at
        // once.
        self->m_polling = false;
        if (!self->isWaiting()) return;
        // A successful answer other than JSON true means no approval yet: the timer keeps running
        // and the question is put again.
        if (result.ok() && result.value == true) {
            self->m_poll->stop();
            self->navigator().resetTo(QStringLiteral("/"));
            return;
        }
        if (result.ok()) return;
        const PosApiFailure failure = result.error->failure;
        // Rejected, or waited too long: the primary has let the token go. The user may link again.
        if (failure == PosApiFailure::Revoked) {
            // The timer stops before setBusy(false): while it runs, retranslate() treats the page
            // as waiting, and submit() would refuse a new try from the unlocked form.
            self->m_poll->stop();
            self->m_waiting->setVisible(false);
            self->showError([] { return TerminalTexts::of().deviceRevoked(); });
            self->setBusy(false);
            return;
        }
        // A primary that does not answer for a moment is asked again at the next tick.
        if (failure == PosApiFailure::Pending) self->showError({});
        else self->showError([message = result.error->toString()] { return message; });
    });
}

}  // namespace korval
