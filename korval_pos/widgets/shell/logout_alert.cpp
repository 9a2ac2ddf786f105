/*
 * Asks whether to log out, and animates the card in and out. The constructor starts the entry,
 * which keeps writing the current opacity and scale into m_opacity and m_scale; closeDialog()
 * stops it and starts the exit from those two values. All three buttons end in closeDialog(), and
 * the result reaches done() only after the exit has played.
 */
#include "korval_pos/widgets/shell/logout_alert.h"

#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korval {

LogoutAlert::LogoutAlert(QWidget* parent) : DialogCard(parent)
{
    setObjectName(QStringLiteral("logoutAlert"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#logoutAlert { background: white; border-radius: 24px; }"));
    setMinimumWidth(320);
    setMaximumWidth(480);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(20);

    auto* header = new QHBoxLayout();
    auto* icon = new QLabel(QStringLiteral("⎋"), this);
    icon->setFixedSize(32, 32);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("color: white; border-radius: 8px; background: qlineargradient(x1:0, y1:0, "
                                       "x2:1, y2:1, stop:0 #FF9800, stop:1 #F44336);"));
    m_title = new QLabel(this);
    m_title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; color: %1;").arg(theme::css(theme::kPrimaryDark)));
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("✕"));
    m_close->setStyleSheet(QStringLiteral("QToolButton { background: #EEEEEE; color: #424242; border-radius: 8px; padding: 6px; }"));
    header->addWidget(icon);
    header->addSpacing(12);
    header->addWidget(m_title, 1);
    header->addWidget(m_close);
    column->addLayout(header);

    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("questionBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#questionBox { background: #FFF3E0; border: 1px solid #FFB74D; border-radius: 16px; }"));
    auto* boxColumn = new QVBoxLayout(box);
    auto* warning = new QLabel(QStringLiteral("⚠"), box);
    warning->setAlignment(Qt::AlignCenter);
    warning->setStyleSheet(QStringLiteral("font-size: 48px; color: #FB8C00; background: transparent;"));
    m_question = new QLabel(box);
    m_question->setAlignment(Qt::AlignCenter);
    m_question->setWordWrap(true);
    m_question->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: #E65100; background: transparent;"));
    boxColumn->addWidget(warning);
    boxColumn->addWidget(m_question);
    column->addWidget(box);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(16);
    m_no = new QPushButton(this);
    m_no->setMinimumHeight(56);
    m_no->setStyleSheet(QStringLiteral("QPushButton { background: #F5F5F5; color: #424242; border: 1px solid #BDBDBD;"
                                       " border-radius: 16px; font-size: 16px; font-weight: 600; }"));
    m_yes = new QPushButton(this);
    m_yes->setMinimumHeight(56);
    m_yes->setStyleSheet(QStringLiteral("QPushButton { color: white; border-radius: 16px; font-size: 16px; font-weight: 600;"
                                        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #E53935, stop:1 #C62828); }"));
    actions->addWidget(m_no, 1);
    actions->addWidget(m_yes, 1);
    column->addLayout(actions);

    // The close button and No pass no value of their own; only Yes passes true.
    connect(m_close, &QToolButton::clicked, this, [this] { closeDialog(); });
    connect(m_no, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(m_yes, &QPushButton::clicked, this, [this] { closeDialog(true); });
    retranslate();

    // Fades in over 150 ms while it grows from 70% with an elastic overshoot over 200 ms;
    // then it draws plain, as every card once it is in.
    TransformFadeEffect* effect = transformFade(this);
    // Set before the first animation step, so the card does not start out whole and opaque.
    effect->setOpacity(0);
    effect->setScale(0.7);
    // The clock is linear because each value applies its own curve to t below.
    enterThenDropEffect(this, kScaleMs, QEasingCurve::Linear, [this](TransformFadeEffect* e, qreal t) {
        // The fade is shorter than the clock, so its progress is t × 200 / 150, capped at 1. At t
        // = 0.375, after 75 ms, it is half done and OutQuad gives an opacity of 0.75; from t =
        // 0.75 on it is full.
        m_opacity = QEasingCurve(QEasingCurve::OutQuad).valueForProgress(std::min<qreal>(1, t * kScaleMs / kFadeMs));
        // OutElastic passes 1 before it settles, so the scale rises above 1 for a moment and ends
        // at 0.7 + 0.3 = 1.
        m_scale = 0.7 + 0.3 * QEasingCurve(QEasingCurve::OutElastic).valueForProgress(t);
        e->setOpacity(m_opacity);
        e->setScale(m_scale);
    });
}

// Shrinks, then fades, then reports, one after the other: about 350 ms from the click to done().
// Once startLeaving() refuses, a further click neither starts another exit nor changes the result.
void LogoutAlert::closeDialog(const QVariant& result)
{
    if (!startLeaving()) return;
    // A running entry would go on writing the opacity and scale that the exit starts from.
    for (auto* running : findChildren<QVariantAnimation*>(Qt::FindDirectChildrenOnly)) running->stop();
    TransformFadeEffect* effect = transformFade(this);  // back for the exit only
    // The effect fetched here takes the last values of the entry: 1 and 1 after a full one, or
    // those reached when the card is closed halfway.
    effect->setOpacity(m_opacity);
    effect->setScale(m_scale);
    auto* shrink = animateValue(this, kScaleMs, m_scale, 0.7, QEasingCurve::InElastic, [effect](qreal s) {
        effect->setScale(s);
    });
    // The result is captured by value in both handlers, as the caller's reference may be gone when
    // they run. The card keeps its opacity through the shrink and fades only from here.
    connect(shrink, &QAbstractAnimation::finished, this, [this, effect, result] {
        auto* fade = animateValue(this, kFadeMs, m_opacity, 0, QEasingCurve::InQuad,
                                  [effect](qreal o) { effect->setOpacity(o); });
        connect(fade, &QAbstractAnimation::finished, this, [this, result] { done(result); });
    });
}

void LogoutAlert::retranslate()
{
    const ShellTexts& s = ShellTexts::of();
    m_title->setText(s.logout());
    m_question->setText(s.logoutQuestion());
    // The signs stand outside the translated words, so they stay the same in each language.
    m_no->setText(QStringLiteral("✕  ") + s.no());
    m_yes->setText(QStringLiteral("⎋  ") + s.yes());
}

QString LogoutAlert::question() const { return m_question->text(); }

}  // namespace korval
