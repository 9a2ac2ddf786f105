/*
 * A modal card that asks before deleting, runs the caller's operation and shows how it went. The
 * state moves from Confirm to Deleting and then to Succeeded or Failed, and setState redraws the
 * card through retranslate at each step. startDelete queues the operation on the application, not
 * on the dialog, so the dialog may be gone before the operation ends. A failure is logged even
 * then; an outcome is shown only while the dialog is open, and finishLater closes it after a
 * pause.
 */
#include "korval_pos/widgets/dialogs/delete_alert.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/log.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace korval {

DeleteAlert::DeleteAlert(const QString& name, DeleteOperation operation, QWidget* parent, RefusalWording wording)
    : DialogCard(parent), m_name(name), m_operation(std::move(operation)), m_wording(std::move(wording))
{
    setObjectName(QStringLiteral("deleteAlert"));
    theme::styleAsCard(this, 12);
    setMinimumWidth(350);
    setMaximumWidth(450);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("deleteHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setFixedHeight(60);
    header->setStyleSheet(QStringLiteral("#deleteHeader { border-top-left-radius: 12px; border-top-right-radius: 12px;"
                                         " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #E53935, stop:1 #C62828); }"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 12, 0);
    auto* warning = new QLabel(QStringLiteral("⚠"), header);
    warning->setFixedSize(32, 32);
    warning->setAlignment(Qt::AlignCenter);
    warning->setStyleSheet(QStringLiteral("color: white; background: rgba(255,255,255,50); border-radius: 8px;"));
    m_headerTitle = new QLabel(header);
    m_headerTitle->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 18px; background: transparent;"));
    m_close = new QToolButton(header);
    m_close->setText(QStringLiteral("✕"));
    m_close->setAutoRaise(true);
    m_close->setStyleSheet(QStringLiteral("color: white;"));
    headerRow->addWidget(warning);
    headerRow->addSpacing(12);
    headerRow->addWidget(m_headerTitle, 1);
    headerRow->addWidget(m_close);
    column->addWidget(header);

    auto* content = new QWidget(this);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(24, 24, 24, 24);
    contentColumn->setSpacing(12);
    m_icon = new QLabel(content);
    m_icon->setFixedSize(80, 80);
    m_icon->setAlignment(Qt::AlignCenter);
    m_title = new QLabel(content);
    m_title->setAlignment(Qt::AlignCenter);
    m_text = new QLabel(content);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::RichText);
    m_text->setStyleSheet(QStringLiteral("font-size: 14px; color: grey;"));
    m_notice = new QLabel(content);
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("font-size: 12px; color: #E65100; background: #FFF3E0;"
                                           " border: 1px solid #FFB74D; border-radius: 8px; padding: 8px;"));
    m_error = new QLabel(content);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    // Plain text, since the reason may be an exception's message and any markup in it must show as
    // characters.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setStyleSheet(QStringLiteral("font-size: 12px; color: #B71C1C;"));
    m_error->setVisible(false);
    contentColumn->addWidget(m_icon, 0, Qt::AlignHCenter);
    contentColumn->addWidget(m_title);
    contentColumn->addWidget(m_text);
    contentColumn->addWidget(m_notice);
    contentColumn->addWidget(m_error);
    column->addWidget(content);

    m_buttons = new QWidget(this);
    auto* buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(24, 0, 24, 24);
    buttons->setSpacing(16);
    m_cancel = new QPushButton(m_buttons);
    m_cancel->setMinimumHeight(44);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #424242; border: 1px solid #9E9E9E;"
                                           " border-radius: 8px; }"
                                           "QPushButton:disabled { color: #BDBDBD; border-color: #E0E0E0; }"));
    m_delete = new QPushButton(m_buttons);
    m_delete->setMinimumHeight(44);
    m_delete->setStyleSheet(QStringLiteral("QPushButton { background: #E53935; color: white; border-radius: 8px; }"
                                           "QPushButton:disabled { background: rgba(229,57,53,150); color: white; }"));
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_delete, 2);
    column->addWidget(m_buttons);

    connect(m_close, &QToolButton::clicked, this, [this] { done(false); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(false); });
    connect(m_delete, &QPushButton::clicked, this, [this] { startDelete(); });

    // The titles, the content and both buttons have no text until this call fills them, so it must
    // come after the widgets that retranslate touches are created.
    setState(State::Confirm);

    TransformFadeEffect* effect = transformFade(this);
    effect->setOpacity(0);
    effect->setScale(0.8);
    // The effect is taken away while the dialog lives on, so a late scale step must find a null
    // pointer rather than a deleted effect.
    QPointer<TransformFadeEffect> fade(effect);
    animateValue(this, kScaleMs, 0.8, 1, QEasingCurve::OutElastic, [fade](qreal s) {
        if (fade) fade->setScale(s);
    });
    // The fade outlasts the scaling, and takes the effect away at its end.
    enterThenDropEffect(this, kFadeMs, QEasingCurve::InOutQuad);
}

void DeleteAlert::startDelete()
{
    // Only the first confirmation counts: a second click finds Deleting and returns, so the
    // operation is queued once.
    if (m_state != State::Confirm) return;
    setState(State::Deleting);
    // The operation runs after this turn of the event loop, so the spinner and the
    // disabled buttons are drawn before a slow deletion starts.
    // Once confirmed the deletion is carried out even when the dialog is dismissed
    // meanwhile; only showing the outcome needs the dialog.
    QPointer<DeleteAlert> self(this);
    // With qApp as the context, the call still runs when the dialog is destroyed first. For the
    // same reason the operation and the name are copied into it, and the dialog is reached only
    // through self, which then turns null.
    QTimer::singleShot(0, qApp, [self, operation = m_operation, name = m_name] {
        // Three endings are told apart: empty means the operation threw, a refusal means the store
        // said no, and a number is how many records went.
        std::optional<Outcome<int>> removed;
        QString error;
        try {
            // A missing operation counts as 0 deleted, so it ends as a failure without a reason.
            removed = operation ? operation() : Outcome<int>(0);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
        }
        // It did not throw, was not refused, and the count is above 0. A count of 3 gives
        // Succeeded and closes with true; a count of 0 gives Failed and closes with false, both
        // after kResultMs (1500 ms).
        const bool deleted = removed && *removed && **removed > 0;
        // A refusal is worded when it is shown, in the language of that moment.
        const std::optional<Refusal> refusal =
            removed && !*removed ? std::optional<Refusal>(removed->refusal()) : std::nullopt;
        // Logged before the dialog is checked, so a failure is recorded even when nobody is left
        // to see it. A refusal is logged in English whatever the screen's language.
        if (!removed)
            logLine(QStringLiteral("[DeleteAlert] Deleting \"%1\" failed: %2")
                        .arg(name, error.isEmpty() ? QStringLiteral("unknown error") : error));
        else if (refusal)
            logLine(QStringLiteral("[DeleteAlert] Deleting \"%1\" failed: %2").arg(name, refusalText(*refusal, RefusalTexts::english())));
        else if (!deleted)
            logLine(QStringLiteral("[DeleteAlert] Deleting \"%1\" failed: nothing was deleted").arg(name));
        // The dialog's members are used from here on. A dialog that is already closing must not be
        // closed a second time.
        if (!self || self->isClosing()) return;
        if (!removed || refusal) {
            // Refusal and reason are stored before setState, because the redraw it starts picks
            // the wording from them.
            self->m_refusal = refusal;
            self->m_reason = error;
            if (!refusal) self->m_error->setText(error.isEmpty() ? CommonTexts::of().unknownError() : error);
            self->setState(State::Failed);
            self->finishLater(kErrorResultMs, false);
            return;
        }
        self->setState(deleted ? State::Succeeded : State::Failed);
        self->finishLater(kResultMs, deleted);
    });
}

// Leaves the outcome on screen for ms, then closes with the result. The timer is bound to the
// dialog, so destruction cancels it, and a dialog dismissed during the pause is left alone.
void DeleteAlert::finishLater(int ms, bool result)
{
    QPointer<DeleteAlert> self(this);
    QTimer::singleShot(ms, this, [self, result] {
        if (self && !self->isClosing()) self->done(result);
    });
}

void DeleteAlert::setState(State state)
{
    m_state = state;
    retranslate();
}

// Redraws the card from m_state, m_refusal, m_reason and the current language. It serves changes
// of state and of language alike, so a text or visibility that depends on either belongs here.
void DeleteAlert::retranslate()
{
    const KitTexts& s = KitTexts::of();
    const RefusalTexts& refusalTexts = RefusalTexts::of(s);
    m_headerTitle->setText(s.deleteAlertTitle());
    m_cancel->setText(s.cancel());
    // Confirm and Deleting share one layout: during the deletion the two buttons stay in view but
    // disabled, and they vanish with the notice once there is an outcome. The close control goes
    // earlier, as soon as the deletion starts.
    const bool asking = m_state == State::Confirm || m_state == State::Deleting;
    m_close->setVisible(m_state == State::Confirm);
    m_buttons->setVisible(asking);
    m_cancel->setEnabled(m_state == State::Confirm);
    m_delete->setEnabled(m_state == State::Confirm);
    m_delete->setText(m_state == State::Deleting ? QStringLiteral("◌  ") + s.deleting() : QStringLiteral("🗑  ") + s.deleteLabel());
    m_notice->setText(QStringLiteral("⚠  ") + (m_noticeText ? m_noticeText() : s.deleteCannotBeUndone()));
    m_notice->setVisible(asking);
    if (m_refusal) {
        const QString own = m_wording ? m_wording(*m_refusal, refusalTexts) : QString();
        m_error->setText(own.isEmpty() ? refusalText(*m_refusal, refusalTexts) : own);
    }
    // Decided after the text is set. Failed with an empty text is the case of 0 records deleted:
    // there is no reason to show.
    m_error->setVisible(m_state == State::Failed && !m_error->text().isEmpty());

    // The name is escaped: it is shown as typed, whatever marks it holds; in Arabic it
    // keeps its own reading order inside the sentence.
    const QString quoted = isolated(QStringLiteral("\"") + m_name + QStringLiteral("\""), !s.isEnglish());
    const QString quotedHtml = quoted.toHtmlEscaped();
    const auto setContent = [this](const QString& plain, const QString& html) {
        m_plainText = plain;
        m_text->setText(QStringLiteral("<div style=\"line-height: 140%;\">") + html + QStringLiteral("</div>"));
    };
    switch (m_state) {
    case State::Confirm:
    case State::Deleting:
        m_icon->setText(QStringLiteral("🗑"));
        m_icon->setStyleSheet(QStringLiteral("font-size: 50px; color: #E53935; background: #FFEBEE; border-radius: 40px;"));
        m_title->setText(s.deleteConfirmationTitle());
        m_title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px; color: %1;").arg(theme::css(theme::kPrimaryDark)));
        // A name typed as A&B stays A&B in the plain form and is escaped in the other, where the
        // bold marks are added after escaping so that they still work.
        setContent(s.deleteQuestionFormat().arg(quoted),
                   s.deleteQuestionFormat().arg(QStringLiteral("<b style=\"color: #B71C1C;\">") + quotedHtml +
                                                QStringLiteral("</b>")));
        break;
    case State::Succeeded:
        m_icon->setText(QStringLiteral("✔"));
        m_icon->setStyleSheet(QStringLiteral("font-size: 50px; color: #2E7D32; background: #E8F5E9; border-radius: 40px;"));
        m_title->setText(s.deletedTitle());
        m_title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px; color: #1B5E20;"));
        setContent(s.deletedFormat().arg(quoted), s.deletedFormat().arg(quotedHtml));
        break;
    case State::Failed:
        m_icon->setText(QStringLiteral("⛔"));
        m_icon->setStyleSheet(QStringLiteral("font-size: 50px; color: #C62828; background: #FFEBEE; border-radius: 40px;"));
        m_title->setText(s.deleteFailedTitle());
        m_title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px; color: #B71C1C;"));
        // With a reason (a refusal), trying again cannot help: the reason is said instead.
        const QString format = m_refusal || !m_reason.isEmpty() ? s.deleteRefusedFormat() : s.deleteFailedFormat();
        setContent(format.arg(quoted), format.arg(quotedHtml));
        break;
    }
}

// The constructor has already written the general warning, so the card is drawn again to replace
// it. The function is kept and called at each later redraw, so what it refers to must live as long
// as the dialog.
void DeleteAlert::setNotice(std::function<QString()> notice)
{
    m_noticeText = std::move(notice);
    retranslate();
}

QString DeleteAlert::noticeText() const { return m_noticeText ? m_noticeText() : KitTexts::of().deleteCannotBeUndone(); }

QString DeleteAlert::contentTitle() const { return m_title->text(); }
QString DeleteAlert::contentText() const { return m_plainText; }
// Asks for the label's visibility, which in Qt is also false while the dialog itself is hidden.
QString DeleteAlert::errorText() const { return m_error->isVisible() ? m_error->text() : QString(); }

}  // namespace korval
