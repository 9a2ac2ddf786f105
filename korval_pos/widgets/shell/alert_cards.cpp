/*
 * Shows the alerts handed over by AlertStack as a column of animated cards on one root widget. The
 * layer registers show() as the presenter; show() builds a card, places it and slides it in, and
 * the card's own exit ends in a signal that brings it back to the layer for removal. Adding a
 * card, removing one and resizing the root all go through place(), which works out the positions
 * from the list order. The list holds guarded pointers because the cards are children of the root,
 * which can delete them on its own.
 */
#include "korval_pos/widgets/shell/alert_cards.h"

#include "korval_pos/widgets/animations.h"

#include <QEvent>

#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

namespace {

// kRed and kOrange fill these fields by position, so a field added or moved here must be added or
// moved in both.
struct CardColours {
    const char* background;
    const char* border;
    const char* iconBox;
    const char* text;
    const char* title;
    const char* close;
};
constexpr CardColours kRed{"#FFEBEE", "#E57373", "#FFCDD2", "#D32F2F", "#C62828", "#E53935"};
constexpr CardColours kOrange{"#FFF3E0", "#FFB74D", "#FFE0B2", "#F57C00", "#EF6C00", "#FB8C00"};

}  // namespace

AlertCard::AlertCard(const MessageData& data, bool isError, QWidget* parent) : QWidget(parent), m_isError(isError)
{
    const CardColours& c = isError ? kRed : kOrange;
    setObjectName(QStringLiteral("alertCard"));
    setFixedWidth(kWidth);
    // The box's own bottom margin of 12 lies inside the widget.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 12);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("alertBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#alertBox { background: %1; border: 1px solid %2; border-radius: 12px; }")
                           .arg(QLatin1String(c.background), QLatin1String(c.border)));
    outer->addWidget(box);

    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    auto* icon = new QLabel(isError ? QStringLiteral("⊘") : QStringLiteral("⚠"), box);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; font-size: 24px;")
                            .arg(QLatin1String(c.iconBox), QLatin1String(c.text)));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout();
    column->setSpacing(4);
    m_title = new QLabel(data.title, box);
    m_title->setWordWrap(true);
    m_title->setStyleSheet(
        QStringLiteral("color: %1; font-size: 16px; font-weight: 600; background: transparent;").arg(QLatin1String(c.title)));
    m_message = new QLabel(data.message, box);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(
        QStringLiteral("color: %1; font-size: 14px; background: transparent;").arg(QLatin1String(c.text)));
    column->addWidget(m_title);
    column->addWidget(m_message);
    row->addLayout(column, 1);

    m_close = new QToolButton(box);
    m_close->setText(QStringLiteral("×"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 18px; border: none; padding: 4px;"
                                          " background: transparent; }")
                               .arg(QLatin1String(c.close)));
    row->addWidget(m_close, 0, Qt::AlignTop);
    connect(m_close, &QToolButton::clicked, this, &AlertCard::dismiss);
    // As tall as its wrapped lines need at its fixed width: nothing is cut.
    ensurePolished();
    // Measured after polishing, so that the style sheets' font sizes count. The texts wrap in 300
    // − 32 of margins − 40 of icon − 24 of gaps = 204, less the close button's width.
    setFixedHeight(layout()->totalHeightForWidth(kWidth));
}

QString AlertCard::title() const { return m_title->text(); }
QString AlertCard::message() const { return m_message->text(); }

// A second call returns at once, so the exit is started only once. It begins from the present
// opacity and position, so a card closed halfway through its entry leaves without a jump.
void AlertCard::dismiss()
{
    if (m_leaving) return;
    m_leaving = true;
    // The entry's slide would otherwise go on writing the position that the exit slide writes.
    for (auto* running : findChildren<QVariantAnimation*>(Qt::FindDirectChildrenOnly)) running->stop();
    TransformFadeEffect* fade = transformFade(this);
    animateValue(this, kAnimationMs, fade->opacity(), 0, QEasingCurve::InQuad,
                 [fade](qreal o) { fade->setOpacity(o); });
    auto* slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(kAnimationMs);
    slide->setStartValue(pos());
    slide->setEndValue(pos() + QPoint(width(), 0));
    slide->setEasingCurve(QEasingCurve::InCubic);
    connect(slide, &QPropertyAnimation::finished, this, &AlertCard::dismissed);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

AlertCardLayer::AlertCardLayer(QWidget* root) : QObject(root), m_root(root)
{
    root->installEventFilter(this);
    m_scope = std::make_unique<AlertStack::PresenterScope>(
        [this](const MessageData& data, bool isError) { show(data, isError); });
}

AlertCardLayer::~AlertCardLayer() = default;

// At five cards the oldest is removed first, even one that is already leaving, so a sixth alert
// leaves five on screen.
void AlertCardLayer::show(const MessageData& data, bool isError)
{
    while (cards().size() >= static_cast<std::size_t>(kMaxShown)) remove(cards().front());
    auto* card = new AlertCard(data, isError, m_root);
    // Fixed to the right edge whatever the text direction.
    card->setLayoutDirection(m_root->layoutDirection());
    m_cards.emplace_back(card);
    const QPointer<AlertCard> guarded(card);
    connect(card, &AlertCard::dismissed, this, [this, guarded] {
        if (guarded) remove(guarded);
    });
    if (!data.lasting) {
        // The layer is the timer's context, so nothing fires after it is gone. When the time is up
        // the card is removed at once, without the exit slide; if it went earlier, the guard is
        // null or remove() finds nothing.
        QTimer::singleShot(kLifeMs, this, [this, guarded] {
            if (guarded) remove(guarded);
        });
    }
    place();
    card->show();
    card->raise();
    // The card slides in from the right while it fades in.
    TransformFadeEffect* fade = transformFade(card);
    fade->setOpacity(0);
    animateValue(card, AlertCard::kAnimationMs, 0, 1, QEasingCurve::OutQuad, [fade](qreal o) { fade->setOpacity(o); });
    // Read after place(), which sets the final position: on a root 1366 wide, x is 1366 − 20 − 300
    // = 1046 and the slide starts at 1346.
    const QPoint target = card->pos();
    auto* slide = new QPropertyAnimation(card, "pos", card);
    slide->setDuration(AlertCard::kAnimationMs);
    slide->setStartValue(target + QPoint(card->width(), 0));
    slide->setEndValue(target);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

std::vector<AlertCard*> AlertCardLayer::cards() const
{
    std::vector<AlertCard*> out;
    for (const auto& c : m_cards)
        if (c) out.push_back(c);
    return out;
}

void AlertCardLayer::raiseAll()
{
    for (const auto& c : m_cards)
        if (c) c->raise();
}

// The card is deleted later because the call can come from its own dismissed signal, while it is
// still on the call stack. Its entry is erased before place(), so the newer cards close the gap.
void AlertCardLayer::remove(AlertCard* card)
{
    const auto it = std::find(m_cards.begin(), m_cards.end(), card);
    if (it == m_cards.end()) return;  // already gone
    m_cards.erase(it);
    card->hide();
    card->deleteLater();
    place();
}

void AlertCardLayer::place()
{
    // Slots 92 apart from the top; a card taller than its slot pushes the newer ones
    // down, so cards never overlap.
    int top = kTopMargin;
    for (const auto& c : m_cards) {
        if (!c) continue;
        // A stopped slide does not emit finished, so moving a leaving card here would lose its
        // dismissed signal.
        if (!c->isLeaving()) {  // a leaving card keeps its slot until it is gone
            // Running animations of a moved card end where the card now belongs.
            for (auto* anim : c->findChildren<QPropertyAnimation*>()) anim->stop();
            c->move(m_root->width() - kRightMargin - c->width(), top);
        }
        // Three cards no taller than 92 stand at 96, 188 and 280; if the first is 120 tall, the
        // second stands at 216.
        top += std::max(kSlotSpacing, c->height());
    }
}

bool AlertCardLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_root && event->type() == QEvent::Resize) place();
    return QObject::eventFilter(watched, event);
}

}  // namespace korval
