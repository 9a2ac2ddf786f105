/*
 * Builds the tiles of the home screen and its footer. A tile's hover and busy changes go through
 * restyle, which sets the colours for the new state and starts the glide that feeds applyLift step
 * by step. The action row moves the same four tiles between three grids as its width changes,
 * while the module section lays its cards out once. The footer does not get pushed any news: it
 * asks its source for figures on two timers, a slow one for everything and a fast one for the link
 * and the uploads.
 */
#include "korval_pos/widgets/home/home_tiles.h"

#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/progress_ring.h"
#include "korval_pos/widgets/theme.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace korval {

namespace {

const QColor kDisabledGrey{0x6E, 0x79, 0x77};
const QColor kText{0x18, 0x1D, 0x1C};
const QColor kSubText{0x3E, 0x49, 0x47};
constexpr int kTileHeight = 130;
constexpr int kGap = 16;
constexpr int kHoverMs = 180;

}  // namespace

// Builds the content for the kind, then the shadow, then the first look. The order matters:
// restyle writes to the subtitle of a sell or action tile and to the ring of an action tile
// without checking them, so they must exist by then.
HomeTile::HomeTile(Kind kind, const QString& icon, const QString& title, const QString& subtitle, const QColor& color,
                   TileAction action, QWidget* parent)
    : QFrame(parent), m_kind(kind), m_color(color), m_action(std::move(action))
{
    // The style sheets in restyle select by this name, so the tile's background does not spread to
    // the labels inside it.
    setObjectName(QStringLiteral("homeTile"));
    setFixedHeight(kTileHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kind == Kind::Module ? 12 : 16, 12, kind == Kind::Module ? 12 : 16, 12);
    column->setSpacing(kind == Kind::Module ? 10 : 2);
    // Kept apart from the label, whose text restyle blanks while an action tile is busy, and drawn
    // again as the sell tile's watermark.
    m_glyph = icon;
    m_icon = new QLabel(icon, this);
    m_icon->setFixedSize(40, 40);
    m_icon->setAlignment(Qt::AlignCenter);
    m_title = new QLabel(title, this);
    if (kind == Kind::Module) {
        column->addStretch(1);
        column->addWidget(m_icon, 0, Qt::AlignHCenter);
        m_title->setAlignment(Qt::AlignCenter);
        column->addWidget(m_title);
        column->addStretch(1);
    } else {
        column->addStretch(1);
        column->addWidget(m_icon);
        column->addSpacing(8);
        column->addWidget(m_title);
        // A module card has no second line: its subtitle argument is not used and m_subtitle stays
        // null.
        m_subtitle = new QLabel(subtitle, this);
        column->addWidget(m_subtitle);
    }
    if (kind == Kind::Action) {
        m_ring = new ProgressRing(18, 2, color, m_icon);
        // The ring is a child of the icon, so the position is in the icon's own coordinates and
        // centres it there.
        m_ring->move((m_icon->width() - m_ring->width()) / 2, (m_icon->height() - m_ring->height()) / 2);
        m_ring->hide();
    }
    // Has to be installed before applyLift, which casts graphicsEffect() without a check. The
    // widget takes ownership of the effect.
    setGraphicsEffect(new LiftShadowEffect(this));
    // Sets the resting shadow by hand: the lift target starts at 0, so the restyle below sees no
    // change and starts no animation.
    applyLift(0);
    restyle();
}

// Sets the shadow for one point of the glide. From t 0 to 1 the offset goes from 2 to 6 and the
// blur from 6 to 18, while the lift reaches 4 for a module card and 2 for the others. t is stored
// so that a glide turned back halfway starts from where the tile stands.
void HomeTile::applyLift(qreal t)
{
    m_lift = t;
    auto* shadow = static_cast<LiftShadowEffect*>(graphicsEffect());
    shadow->setLift((m_kind == Kind::Module ? 4 : 2) * t);
    shadow->setOffset(0, 2 + 4 * t);
    shadow->setBlurRadius(6 + 12 * t);
    QColor glow = m_color;
    glow.setAlphaF(0.18f);
    shadow->setColor(mixColours(QColor(0, 0, 0, 20), glow, t));
    if (m_kind == Kind::Sell) shadow->setScale(1 + 0.01 * t);
}

void HomeTile::paintEvent(QPaintEvent* event)
{
    // The base class paints the style sheet background first, so the watermark lies on top of it;
    // the child labels are painted later, over both.
    QFrame::paintEvent(event);
    if (m_kind != Kind::Sell) return;
    // The large faint watermark behind the content, cut by the rounded corners.
    constexpr int kMark = 180;
    constexpr int kBeyond = 16;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The radius of 16 must match the border-radius the sell style sheet sets in restyle, or the
    // mark would show outside the corners or stop short of them.
    shape.addRoundedRect(QRectF(rect()), 16, 16);
    p.setClipPath(shape);
    QFont mark = font();
    mark.setPixelSize(kMark);
    p.setFont(mark);
    p.setPen(QColor(255, 255, 255, 31));
    // The square hangs 16 pixels over the left and bottom edges: at a height of 130 it starts at y
    // -34 and ends at 146. The clip cuts off what lies beyond.
    p.drawText(QRect(-kBeyond, height() - kMark + kBeyond, kMark, kMark), Qt::AlignCenter, m_glyph);
}

QString HomeTile::title() const { return m_title->text(); }

// Busy makes isActive false for a tile of any kind, so it turns grey and settles down even under
// the mouse. The ring is shown for an action tile only.
void HomeTile::setBusy(bool busy)
{
    if (m_busy == busy) return;
    m_busy = busy;
    restyle();
}

void HomeTile::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    restyle();
    QFrame::enterEvent(event);
}

void HomeTile::leaveEvent(QEvent* event)
{
    m_hovered = false;
    restyle();
    QFrame::leaveEvent(event);
}

void HomeTile::mouseReleaseEvent(QMouseEvent* event)
{
    // A busy action tile still passes the tap on: the flow behind it ignores repeats.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action) {
        const TileAction action = m_action;  // the action may rebuild the screen
        action();
        // Leaves without touching a member or the base class, since the tile may be gone once its
        // action has run. The local copy above keeps the function itself alive during the call.
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

// Derives the whole look from the action, busy and hover state, so it can be called after any
// change to them, in any order.
void HomeTile::restyle()
{
    const bool active = isActive();
    const bool lifted = active && m_hovered;
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const qreal target = lifted ? 1 : 0;
    // Compared with the target and not with the current lift, so a restyle in the middle of a
    // glide does not start it again.
    if (target != m_liftTarget) {
        m_liftTarget = target;
        // Two running glides would both write the lift. The new one starts at m_lift: when the
        // mouse leaves at 0.4, the tile sinks from 0.4 to 0. The guarded pointer reads null if the
        // old animation has been deleted.
        if (m_liftAnimation) m_liftAnimation->stop();
        m_liftAnimation = animateValue(this, kHoverMs, m_lift, target, QEasingCurve::OutCubic, [this](qreal t) { applyLift(t); });
    }

    const QColor accent = active ? m_color : kDisabledGrey;
    switch (m_kind) {
    // The sell tile does not use the accent: it picks its own gradient, green or grey, and its
    // m_color only tints the shadow.
    case Kind::Sell:
        setStyleSheet(QStringLiteral("#homeTile { border-radius: 16px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                     "stop:0 %1, stop:1 %2); }")
                          .arg(active ? QStringLiteral("#006A63") : QStringLiteral("#B0BAB8"),
                               active ? QStringLiteral("#00413C") : QStringLiteral("#8B9594")));
        m_icon->setStyleSheet(QStringLiteral("background: rgba(255,255,255,51); border-radius: 12px; color: white; font-size: 22px;"));
        m_title->setStyleSheet(QStringLiteral("color: white; font-size: 24px; font-weight: bold;"));
        m_subtitle->setStyleSheet(QStringLiteral("color: rgba(255,255,255,217); font-size: 12px;"));
        break;
    case Kind::Action:
        setStyleSheet(QStringLiteral("#homeTile { border-radius: 16px; background: white; }"));
        // The glyph gives way to the ring, which sits in the same spot.
        m_icon->setText(m_busy ? QString() : m_glyph);
        m_ring->setColour(accent);
        m_ring->setVisible(m_busy);
        m_icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px; color: %2; font-size: 22px;")
                                  .arg(theme::css(accent, 0.12), theme::css(accent)));
        m_title->setStyleSheet(QStringLiteral("color: %1; font-size: 20px; font-weight: 600;")
                                   .arg(theme::css(active ? kText : kDisabledGrey)));
        m_subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme::css(kSubText)));
        break;
    case Kind::Module:
        setStyleSheet(QStringLiteral("#homeTile { border-radius: 8px; background: white; }"));
        // Under the mouse an active card swaps its icon colours to white on the full accent. This
        // happens at once, while the shadow glides.
        m_icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px; color: %2; font-size: 22px;")
                                  .arg(lifted ? theme::css(accent) : theme::css(accent, 0.10),
                                       lifted ? QStringLiteral("white") : theme::css(accent)));
        m_title->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 600;")
                                   .arg(theme::css(active ? kText : kDisabledGrey)));
        break;
    }
}

PrimaryActionsRow::PrimaryActionsRow(TileAction onSell, TileAction onBuy, TileAction onBond, TileAction onEndShift,
                                     bool endShiftBusy, QWidget* parent)
    : QWidget(parent)
{
    const ShellTexts& s = ShellTexts::of();
    const ModuleTexts& modules = ModuleTexts::of(s);
    m_tiles[0] = new HomeTile(HomeTile::Kind::Sell, QStringLiteral("🏷"), modules.sellTitle(), s.sellSubtitle(),
                              QColor(0x00, 0x6A, 0x63), std::move(onSell), this);
    m_tiles[1] = new HomeTile(HomeTile::Kind::Action, QStringLiteral("🛍"), modules.buyTitle(), s.buySubtitle(),
                              QColor(0x00, 0x6C, 0x49), std::move(onBuy), this);
    m_tiles[2] = new HomeTile(HomeTile::Kind::Action, QStringLiteral("🖹"), modules.bondTitle(), s.bondSubtitle(),
                              QColor(0x85, 0x53, 0x00), std::move(onBond), this);
    m_tiles[3] = new HomeTile(HomeTile::Kind::Action, QStringLiteral("🔒"), s.endShift(), s.endShiftSubtitle(),
                              QColor(0xBA, 0x1A, 0x1A), std::move(onEndShift), this);
    m_tiles[3]->setBusy(endShiftBusy);
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(kGap);
    // The real width is not known yet. 1280 picks the single row, so the tiles are in the grid
    // from the start; a resize event then corrects it.
    arrange(1280);
}

void PrimaryActionsRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width());
}

// Picks the grid for a width: one row from 1100, sell above the others from 640 to 1099, a single
// stack below that. A resize that stays within the same range returns early and leaves the grid
// alone.
void PrimaryActionsRow::arrange(int width)
{
    const int wanted = width >= 1100 ? 1 : (width >= 640 ? 2 : 3);
    if (wanted == m_arrangement) return;
    m_arrangement = wanted;
    for (HomeTile* t : m_tiles) m_grid->removeWidget(t);
    // The grid keeps the stretch of columns that no longer hold a tile. Going from one row to two
    // without this reset, columns 3 and 4 would still claim their share of the width and leave a
    // blank strip.
    for (int c = 0; c < 5; ++c) m_grid->setColumnStretch(c, 0);
    if (wanted == 1) {
        // Sell takes two of five equal columns, so the others start at column 2. At a width of
        // 1280 the four gaps leave about 243 for a column, and about 502 for sell with the gap it
        // spans.
        m_grid->addWidget(m_tiles[0], 0, 0, 1, 2);
        for (int i = 1; i < 4; ++i) m_grid->addWidget(m_tiles[i], 0, i + 1);
        for (int c = 0; c < 5; ++c) m_grid->setColumnStretch(c, 1);
    } else if (wanted == 2) {
        m_grid->addWidget(m_tiles[0], 0, 0, 1, 3);
        for (int i = 1; i < 4; ++i) m_grid->addWidget(m_tiles[i], 1, i - 1);
        for (int c = 0; c < 3; ++c) m_grid->setColumnStretch(c, 1);
    } else {
        for (int i = 0; i < 4; ++i) m_grid->addWidget(m_tiles[i], i, 0);
        m_grid->setColumnStretch(0, 1);
    }
}

ModulesSection::ModulesSection(const std::vector<ModuleGroup>& groups, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heading = new QWidget(this);
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QFrame(heading);
    bar->setFixedSize(6, 32);
    bar->setStyleSheet(QStringLiteral("background: #006A63; border-radius: 3px;"));
    auto* title = new QLabel(ShellTexts::of().managementModules(), heading);
    title->setObjectName(QStringLiteral("modulesHeading"));
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold;"));
    headingRow->addWidget(bar);
    headingRow->addWidget(title);
    headingRow->addStretch(1);
    column->addWidget(heading);
    column->addSpacing(24);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const ModuleGroup& group = groups[g];
        auto* pillRow = new QHBoxLayout();
        auto* pill = new QLabel(group.title, this);
        pill->setStyleSheet(QStringLiteral("color: #006A63; background: %1; border-radius: 12px; padding: 4px 12px; font-weight: 600;")
                                .arg(theme::css(group.color, 0.10)));
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: #D5DEDC;"));
        pillRow->addWidget(pill);
        pillRow->addWidget(line, 1);
        column->addLayout(pillRow);
        column->addSpacing(16);
        auto* grid = new QGridLayout();
        grid->setSpacing(16);
        // Every column gets its stretch even when the group has fewer cards, so a group of three
        // has cards as wide as those of a full row.
        for (int c = 0; c < kColumns; ++c) grid->setColumnStretch(c, 1);
        for (std::size_t i = 0; i < group.items.size(); ++i) {
            const ModuleItem& item = group.items[i];
            // An item without an action still gets its card, which then shows as disabled.
            auto* card = new HomeTile(HomeTile::Kind::Module, item.icon, item.label, {}, group.color, item.action, this);
            // Fills row by row: with seven columns, item 8 lands in row 1, column 1.
            grid->addWidget(card, static_cast<int>(i) / kColumns, static_cast<int>(i) % kColumns);
            // Only a lookup list: the cards belong to this widget as their parent.
            m_cards.emplace_back(item.route, card);
        }
        column->addLayout(grid);
        if (g + 1 < groups.size()) column->addSpacing(32);
    }
}

// Searches in the order the cards were added, so with a route used twice the first card is
// returned.
HomeTile* ModulesSection::card(const QString& route) const
{
    for (const auto& [r, card] : m_cards)
        if (r == route) return card;
    return nullptr;
}

QString sessionDurationLabel(const std::optional<DateTime>& start, const DateTime& now)
{
    if (!start) return QStringLiteral("--:--");
    // Whole minutes, the rest cut off: 125 minutes and 59 seconds count as 125 and read "02:05".
    // The width of 2 is a minimum, so 6000 minutes read "100:00".
    const long long minutes = (now.microsSinceEpoch() - start->microsSinceEpoch()) / (60LL * 1000 * 1000);
    const long long hours = minutes / 60;
    return QStringLiteral("%1:%2").arg(hours, 2, 10, QLatin1Char('0')).arg(minutes - 60 * hours, 2, 10, QLatin1Char('0'));
}

PulseDot::PulseDot(QWidget* parent) : QWidget(parent)
{
    // Room for the dot at its largest.
    setFixedSize(kDiameter + 2, kDiameter + 2);
    // There and back: 0 to 1 in the first half of the loop, back to 0 in the second.
    m_pulse = loopWhileShown(this, 2 * kPulseMs, [this](qreal t) {
        m_value = t < 0.5 ? 2 * t : 2 - 2 * t;
        update();
    });
}

void PulseDot::setColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

bool PulseDot::isPulsing() const { return m_pulse->state() == QAbstractAnimation::Running; }

void PulseDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setOpacity(opacityAt(m_value));
    p.setBrush(m_colour);
    // The diameter runs from 6.8 at rest to 8.8 at the peak, inside the fixed size of 10. Centring
    // the dot again on each paint makes it grow evenly on all sides.
    const qreal d = kDiameter * scaleAt(m_value);
    QRectF dot(0, 0, d, d);
    dot.moveCenter(QRectF(rect()).center());
    p.drawEllipse(dot);
}

// Creates the labels, then the timers, and fills the labels last.
FooterStatusBar::FooterStatusBar(Source source, QWidget* parent) : QFrame(parent), m_source(std::move(source))
{
    setObjectName(QStringLiteral("footerStatusBar"));
    setFixedHeight(32);
    // The QLabel rule reaches all labels of the bar. The connection label later gets a sheet of
    // its own that replaces the colour and weight but keeps the size.
    setStyleSheet(QStringLiteral("#footerStatusBar { background: #DFE3E2; border-top: 1px solid rgba(189,201,198,77); }"
                                 "QLabel { font-size: 10px; font-weight: 500; color: #3E4947; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 24, 0);
    row->setSpacing(6);
    m_dot = new PulseDot(this);
    m_connection = new QLabel(this);
    m_session = new QLabel(this);
    m_user = new QLabel(this);
    m_uploads = new QLabel(this);
    row->addWidget(m_dot);
    row->addWidget(m_connection);
    row->addSpacing(18);
    row->addWidget(m_session);
    row->addSpacing(18);
    row->addWidget(m_user);
    row->addStretch(1);
    row->addWidget(m_uploads);
    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, &FooterStatusBar::refresh);
    m_timer->start();
    m_cloudTimer = new QTimer(this);
    m_cloudTimer->setInterval(kCloudRefreshMs);
    connect(m_cloudTimer, &QTimer::timeout, this, &FooterStatusBar::refreshCloud);
    m_cloudTimer->start();
    // Shows figures at once instead of after the first timeout. It writes to the dot and all four
    // labels, so they must be made before it.
    refresh();
}

// Does nothing while the bar is hidden, which spares a call of the source every second. The source
// still delivers all figures; the shift and the user are left for the next full refresh.
void FooterStatusBar::refreshCloud()
{
    if (isVisible()) showCloud(m_source ? m_source() : Figures{});
}

// Takes figures already read, so that a full refresh asks the source once and all parts of the bar
// show the same reading. A negative upload count shows as a dash, while 0 is a real count.
void FooterStatusBar::showCloud(const Figures& f)
{
    const ShellTexts& s = ShellTexts::of();
    const QString colour = f.connected ? QStringLiteral("#006C49") : QStringLiteral("#BA1A1A");
    m_dot->setColour(QColor(colour));
    m_connection->setText(f.connected ? s.connectedToServer() : s.notConnectedToServer());
    m_connection->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(colour));
    m_uploads->setText(QStringLiteral("☁ ") + s.pendingUploadsLabel() +
                       (f.pendingUploads < 0 ? QStringLiteral("—") : QString::number(f.pendingUploads)));
}

void FooterStatusBar::refresh()
{
    const ShellTexts& s = ShellTexts::of();
    // Without a source the default figures apply: not connected, no shift, no user and 0 uploads.
    const Figures f = m_source ? m_source() : Figures{};
    showCloud(f);
    // The time is worked out only here, so between two full refreshes the minutes shown can lag
    // behind the clock.
    m_session->setText(QStringLiteral("🕒 ") + s.sessionLabel() + sessionDurationLabel(f.shiftStart, DateTime::now()));
    m_user->setText(QStringLiteral("🯅 ") + s.userLabel() + (f.userName ? isolated(*f.userName) : QStringLiteral("—")));
}

}  // namespace korval
