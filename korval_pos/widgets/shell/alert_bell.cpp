/*
 * Shows a bell with a count badge and, below it, a popup listing the active alerts by type. The
 * alert centre holds the data: the bell listens to it, and on a change updates icon and badge and
 * rebuilds the panel if that is open. Dismissing a row or clicking the bell goes to the centre,
 * not to the widgets. The centre is held weakly throughout, so once it is gone the bell shows no
 * alerts and the clicks do nothing to it. The panel is a child of the bell and uses it as the
 * anchor for its closing press.
 */
#include "korval_pos/widgets/shell/alert_bell.h"

#include "korval_pos/l10n/alert_text.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

namespace korval {

namespace {

struct Look {
    const char* background;
    const char* accent;
};

Look lookOf(AlertSeverity severity)
{
    switch (severity) {
    case AlertSeverity::info: return {"#E3F2FD", "#1976D2"};
    case AlertSeverity::warning: return {"#FFF3E0", "#F57C00"};
    case AlertSeverity::critical: return {"#FFEBEE", "#D32F2F"};
    }
    // Reached for a value outside the enumerators; it gets the colours of a warning.
    return {"#FFF3E0", "#F57C00"};
}

QString iconOf(AlertType type)
{
    switch (type) {
    case AlertType::lowStock: return QStringLiteral("📦");
    case AlertType::expiring: return QStringLiteral("⏲");
    case AlertType::expired: return QStringLiteral("⚠");
    }
    return {};
}

// Word-wrapped text of at most a few lines; the last one shown ends in an ellipsis
// when more would follow.
class ClampedLabel : public QLabel {
public:
    // The text goes to QLabel, so text() and the size hints work as usual, but breaking, measuring
    // and painting are done here because QLabel has no limit on lines.
    ClampedLabel(const QString& text, int maxLines, QWidget* parent) : QLabel(text, parent), m_maxLines(maxLines)
    {
        setWordWrap(true);
    }

    // The lines shown at this width.
    QStringList linesFor(int width) const
    {
        QStringList out;
        // The layout breaks lines only at line separators, not at newlines.
        QString all = text();
        all.replace(QLatin1Char('\n'), QChar::LineSeparator);
        // Without width or text there is nothing to lay out. heightForWidth() still counts one
        // line for this empty result.
        if (width <= 0 || all.isEmpty()) return out;
        QTextLayout layout(all, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the line's length is read, since it decides where the
            // line breaks.
            line.setLineWidth(width);
            // The last line allowed takes the whole remaining text and not just its own part. With
            // a limit of 3 and two lines stored, everything from the third line's start is elided
            // to the width; if it fits, it comes back without an ellipsis.
            if (out.size() + 1 == m_maxLines) {
                // simplified() turns line separators into spaces, so that the remaining text is
                // drawn as one line.
                const QString rest = all.mid(line.textStart()).simplified();
                out.append(QFontMetrics(font()).elidedText(rest, Qt::ElideRight, width));
                break;
            }
            out.append(all.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        return out;
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QMargins m = contentsMargins();
        // The margins come off the width before breaking and the top and bottom ones are added to
        // the height. With a line spacing of 15, no margins and text for three lines, the result
        // is 45.
        const qsizetype lines = std::max<qsizetype>(1, linesFor(width - m.left() - m.right()).size());
        return static_cast<int>(lines) * fontMetrics().lineSpacing() + m.top() + m.bottom();
    }
    QSize sizeHint() const override
    {
        const int width = QLabel::sizeHint().width();
        // The height must follow the clamped lines; the one from QLabel would count every line of
        // the text.
        return {width, heightForWidth(width)};
    }
    // The minimum height is a single line, so a long message does not force the row to stay tall.
    QSize minimumSizeHint() const override { return {QLabel::minimumSizeHint().width(), fontMetrics().lineSpacing()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        p.setFont(font());
        const QRect box = contentsRect();
        const int step = fontMetrics().lineSpacing();
        int y = box.top();
        // Uses the same breaking as heightForWidth(), so the lines painted are the lines room was
        // made for.
        for (const QString& line : linesFor(box.width())) {
            // AlignAbsolute keeps the text at the right edge; without it Qt would mirror
            // AlignRight to the left in a right-to-left layout.
            p.drawText(QRect(box.left(), y, box.width(), step), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, line);
            y += step;
        }
    }

private:
    int m_maxLines;
};

QString headingOf(AlertType type)
{
    const ShellTexts& s = ShellTexts::of();
    switch (type) {
    case AlertType::expired: return s.alertsExpired();
    case AlertType::lowStock: return s.alertsLowStock();
    case AlertType::expiring: return s.alertsExpiring();
    }
    return {};
}

}  // namespace

// The row copies what it needs from the entry: the key, and texts and colours already worked out.
// It does not follow later changes to the entry; the panel makes new rows instead.
AlertRow::AlertRow(const AlertEntry& entry, std::weak_ptr<AlertCenter> center, QWidget* parent)
    : QFrame(parent), m_key(entry.key)
{
    const Look look = lookOf(entry.severity);
    setObjectName(QStringLiteral("alertRow"));
    setStyleSheet(QStringLiteral("#alertRow { background: %1; border-radius: 10px; border-right: 3px solid %2; }")
                      .arg(QLatin1String(look.background), QLatin1String(look.accent)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    auto* icon = new QLabel(iconOf(entry.type), this);
    icon->setStyleSheet(QStringLiteral("color: %1; font-size: 18px;").arg(QLatin1String(look.accent)));
    m_message = new ClampedLabel(alertListing(entry).message, 3, this);
    m_message->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    m_message->setStyleSheet(QStringLiteral("color: #424242; font-size: 12px;"));
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("dismissAlert"));
    m_close->setText(QStringLiteral("×"));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(QStringLiteral("color: #757575; font-size: 14px; border: none;"));
    // The handler captures the key and the weak pointer by value and not the row. It asks the
    // centre to dismiss the alert and leaves the row in place; rows go when the panel is rebuilt.
    connect(m_close, &QToolButton::clicked, this, [center, key = m_key] {
        if (auto c = center.lock()) c->dismiss(key);
    });
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(m_message, 1);
    row->addWidget(m_close, 0, Qt::AlignTop);
}

// As a Qt::Popup the panel is a window of its own that closes on a press outside it. Its parent
// still matters: mousePressEvent() takes it as the anchor. The frame around the list is built once
// here, while rebuild() replaces what is inside.
AlertPanel::AlertPanel(std::weak_ptr<AlertCenter> center, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_center(std::move(center))
{
    setObjectName(QStringLiteral("alertPanel"));
    setStyleSheet(QStringLiteral("#alertPanel { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    setFixedWidth(kWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_header = new QFrame(this);
    m_header->setObjectName(QStringLiteral("alertPanelHeader"));
    m_header->setStyleSheet(QStringLiteral("#alertPanelHeader { background: #FAFAFA; border-bottom: 1px solid #EEEEEE; }"));
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(16, 12, 16, 12);
    m_title = new QLabel(m_header);
    m_title->setObjectName(QStringLiteral("alertPanelTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold;"));
    m_count = new QLabel(m_header);
    m_count->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: #616161;"));
    headerRow->addWidget(m_title);
    headerRow->addStretch(1);
    headerRow->addWidget(m_count);
    outer->addWidget(m_header);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget(m_scroll);
    holder->setObjectName(QStringLiteral("alertPanelBody"));
    holder->setAttribute(Qt::WA_StyledBackground);
    holder->setStyleSheet(QStringLiteral("#alertPanelBody { background: white; }"));
    m_column = new QVBoxLayout(holder);
    m_column->setContentsMargins(0, 0, 0, 8);
    m_scroll->setWidget(holder);
    outer->addWidget(m_scroll, 1);
    rebuild();
}

void AlertPanel::fitToContent()
{
    // The scroll area would offer the size its list had when it was first asked; the
    // panel is sized here instead, from what the list needs at the panel's width.
    QWidget* holder = m_scroll->widget();
    // Must come before measuring, or the heights would be computed with the default font.
    holder->ensurePolished();  // the rows' fonts come from their style sheets
    // The scroll bar's width is always taken off, so messages are measured at the narrower width
    // and the list still fits when the bar appears.
    const int width = kWidth - m_scroll->verticalScrollBar()->sizeHint().width();
    const int list = holder->layout()->hasHeightForWidth() ? holder->layout()->totalHeightForWidth(width)
                                                           : holder->layout()->totalSizeHint().height();
    // Header and list together, up to kMaxHeight; beyond that the list scrolls.
    setFixedHeight(std::min(kMaxHeight, m_header->sizeHint().height() + list));
}

// Replaces the whole list with one made from the centre's present alerts, and fits the panel's
// height to it. Nothing is kept from the old rows, so neither are changes made to them from
// outside.
void AlertPanel::rebuild()
{
    // Later: a row's own close button may be what asked for the rebuild.
    if (m_content) {
        // Deletion waits for the event loop, so the old list is hidden now. A hidden widget takes
        // no room in the layout and does not count in the measuring below.
        m_content->hide();
        m_content->deleteLater();
    }
    // Made without a parent; adding it to m_column at the end gives it to the scroll area's body,
    // which then owns it.
    m_content = new QWidget();
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto center = m_center.lock();
    const int count = center ? center->count() : 0;
    m_title->setText(QStringLiteral("🕭  ") + ShellTexts::of().notifications());
    m_count->setText(count > 0 ? QString::number(count) : QString());
    if (count == 0) {
        auto* emptyBox = new QWidget(m_content);
        auto* emptyColumn = new QVBoxLayout(emptyBox);
        emptyColumn->setContentsMargins(16, 32, 16, 32);
        emptyColumn->setSpacing(8);
        auto* check = new QLabel(QStringLiteral("✔"), emptyBox);
        check->setAlignment(Qt::AlignCenter);
        check->setStyleSheet(QStringLiteral("color: #66BB6A; font-size: 36px;"));
        auto* empty = new QLabel(ShellTexts::of().noActiveAlerts(), emptyBox);
        empty->setObjectName(QStringLiteral("noActiveAlerts"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("color: #757575; font-size: 13px;"));
        emptyColumn->addWidget(check);
        emptyColumn->addWidget(empty);
        column->addWidget(emptyBox);
    } else {
        // center cannot be null here, because without it the count is 0 and the empty notice is
        // built instead.
        for (const auto& [type, alerts] : center->grouped()) {
            if (alerts.empty()) continue;
            auto* heading = new QLabel(headingOf(type), m_content);
            heading->setObjectName(QStringLiteral("alertSectionHeading"));
            heading->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);  // right in both languages
            heading->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 800; color: #9E9E9E; padding: 12px 16px 6px 16px;"));
            column->addWidget(heading);
            for (const AlertEntry& entry : alerts) {
                auto* row = new AlertRow(entry, m_center, m_content);
                auto* margin = new QHBoxLayout();
                margin->setContentsMargins(12, 4, 12, 4);
                margin->addWidget(row);
                column->addLayout(margin);
            }
        }
    }
    m_column->addWidget(m_content);
    // Comes after the new list is in the layout, since it measures that layout.
    fitToContent();
}

void AlertPanel::mousePressEvent(QMouseEvent* event)
{
    // A popup eats the press that closes it. On the bell that press must still count
    // as the bell's tap, which closes the panel, and must not reach the bell again to
    // open it anew.
    QWidget* anchor = parentWidget();
    const QPoint global = event->globalPosition().toPoint();
    // The press has to be outside the panel and on the bell, so where the two overlap the panel
    // keeps it. The anchor's rectangle is built in global coordinates, because bell and panel are
    // separate windows' coordinate systems.
    if (anchor && !rect().contains(event->position().toPoint()) &&
        QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()).contains(global)) {
        // Set before close(), since it tells Qt not to send the closing press on to the widget
        // underneath.
        setAttribute(Qt::WA_NoMouseReplay);
        close();
        emit anchorPressed();
        return;
    }
    QFrame::mousePressEvent(event);
}

void AlertPanel::showEvent(QShowEvent* event)
{
    // Undoes what a press on the bell set, so that in the next showing a press elsewhere is again
    // passed on to what lies under it.
    setAttribute(Qt::WA_NoMouseReplay, false);
    QFrame::showEvent(event);
}

QStringList AlertPanel::headings() const
{
    QStringList out;
    if (!m_content) return out;
    // Searches the present content and not the whole panel, so headings of a replaced list still
    // awaiting deletion are left out.
    for (auto* label : m_content->findChildren<QLabel*>(QStringLiteral("alertSectionHeading"))) out.append(label->text());
    return out;
}

std::vector<AlertRow*> AlertPanel::rows() const
{
    std::vector<AlertRow*> out;
    if (!m_content) return out;
    for (auto* row : m_content->findChildren<AlertRow*>()) out.push_back(row);
    return out;
}

// Badge and panel are created before the listener is registered and before refresh() runs, as
// refresh() uses both without a null check.
AlertBell::AlertBell(std::weak_ptr<AlertCenter> center, QWidget* parent) : QToolButton(parent), m_center(std::move(center))
{
    setObjectName(QStringLiteral("alertBell"));
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    // The button proper keeps clear of the top and right edges, where the badge stands out.
    setFixedSize(36 + kBadgeBeyond, 36 + kBadgeBeyond);
    m_badge = new QLabel(this);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setMinimumWidth(18);
    // The badge covers part of the bell; with this, presses on it reach the button.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->setStyleSheet(QStringLiteral("background: #E53935; color: white; border: 1.5px solid white; border-radius: 10px;"
                                          " font-size: 10px; font-weight: 800; padding: 1px 5px;"));
    m_panel = new AlertPanel(m_center, this);
    m_panel->hide();
    // The listener captures a bare this, so it must not outlive the bell; the destructor removes
    // it through the stored m_listener.
    if (auto c = m_center.lock()) m_listener = c->addListener([this] { refresh(); });
    connect(this, &QToolButton::clicked, this, &AlertBell::toggle);
    // The panel has closed itself by the time this arrives. What remains of the bell's tap is
    // bringing the alerts up to date.
    connect(m_panel, &AlertPanel::anchorPressed, this, [this] {
        if (auto c = m_center.lock()) c->recompute();
    });
    refresh();
}

AlertBell::~AlertBell()
{
    // If the centre went first, its listeners went with it and there is nothing to take back.
    if (auto c = m_center.lock()) c->removeListener(m_listener);
}

QString AlertBell::badgeText(int count)
{
    if (count <= 0) return {};
    // 7 gives "7", 99 gives "99" and 100 gives "99+", which keeps the badge narrow. Zero or less
    // gives no text.
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

void AlertBell::refresh()
{
    const auto center = m_center.lock();
    const int count = center ? center->count() : 0;
    setText(count > 0 ? QStringLiteral("🕭") : QStringLiteral("🔇"));
    const QString colour = count > 0 ? theme::css(theme::kPrimary) : theme::css(theme::kPrimaryDark, 0.6);
    // Setting a style sheet makes Qt restyle the widget, so it is done when the colour changes and
    // not at each alert. The colour depends just on whether there are alerts: going from 3 to 4
    // leaves the sheet alone.
    if (colour != m_colour) {
        m_colour = colour;
        setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 8px; padding: 6px; margin: %1px %1px 0 0;"
                                     " font-size: 22px; color: %2; }"
                                     "QToolButton:hover { background: rgba(0,0,0,15); }")
                          .arg(kBadgeBeyond)
                          .arg(colour));
    }
    m_badge->setText(badgeText(count));
    m_badge->setVisible(count > 0);
    // The size must follow the new text before the move, because the position is counted back from
    // the right edge by the badge's width.
    m_badge->adjustSize();
    m_badge->move(width() - m_badge->width(), 0);
    m_badge->raise();
    // A hidden panel is left stale on purpose; toggle() rebuilds it before showing it.
    if (m_panel->isVisible()) m_panel->rebuild();
}

void AlertBell::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    // The badge's place depends on the bell's width, so it is set again here.
    refresh();
}

void AlertBell::toggle()
{
    // Read before recompute(), which may run listeners, so the decision rests on the state the
    // user clicked on.
    const bool wasOpen = m_panel->isVisible();
    // Every click brings the list up to date, also the one that closes it.
    if (auto c = m_center.lock()) c->recompute();
    if (wasOpen) {
        m_panel->hide();
        return;
    }
    m_panel->rebuild();
    const QPoint below = mapToGlobal(QPoint(0, height() + 4));
    // mapToGlobal gives the bell's left edge in both directions. Right to left, the panel starts
    // there and extends right. Otherwise its right edge meets that of the button proper: the bell
    // is 36 + kBadgeBeyond wide, so the panel ends 36 from the bell's left edge.
    const int x = layoutDirection() == Qt::RightToLeft ? below.x() : below.x() + width() - kBadgeBeyond - m_panel->width();
    m_panel->move(x, below.y());
    m_panel->show();
}

}  // namespace korval
