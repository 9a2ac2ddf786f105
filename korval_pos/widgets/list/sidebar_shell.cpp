#include "korval_pos/widgets/list/sidebar_shell.h"

#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/theme.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace korval {

namespace {
const QColor kTealTint{0x00, 0x6A, 0x63, 28};
// 45% of the tint's alpha of 28 is 12.6, rounded to 13.
const QColor kTealHover{0x00, 0x6A, 0x63, 13};  // the tint at 45%
// A fixed width, because the text is shortened before the row has been laid out. The row's margins
// (24), icon (32) and bar (3) take 59 of the 90; the rest is left for the spacing between them.
constexpr int kLabelWidth = SidebarShell::kPanelWidth - 90;

// QLabel does not shorten its text by itself, so callers put the full text in the tooltip.
QString elided(const QLabel* label, const QString& text, int width)
{
    return label->fontMetrics().elidedText(text, Qt::ElideRight, width);
}
}  // namespace

SidebarNavRow::SidebarNavRow(const SidebarItem& item, std::function<void()> onClick, QWidget* parent)
    : QWidget(parent), m_onClick(std::move(onClick))
{
    setFixedHeight(44);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);  // the keyboard reaches every row
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(32, 32);
    m_icon->setAlignment(Qt::AlignCenter);
    m_label = new QLabel(this);
    // The bar keeps its place in the layout when the row is not selected and only turns
    // transparent, so selecting a row does not shift its label.
    m_bar = new QLabel(this);
    m_bar->setFixedSize(3, 18);
    row->addWidget(m_icon);
    row->addWidget(m_label, 1);
    row->addWidget(m_bar);
    setItem(item);
    restyle();
}

void SidebarNavRow::setItem(const SidebarItem& item)
{
    m_icon->setText(item.icon);
    m_label->setText(elided(m_label, item.label, kLabelWidth));
    m_label->setToolTip(item.label);
}

// The text as drawn, which may end in an ellipsis; it need not equal the item's label.
QString SidebarNavRow::labelText() const { return m_label->text(); }

void SidebarNavRow::setSelected(bool selected)
{
    // setSelectedIndex() calls this on all rows, so the unchanged ones leave here without
    // restyling or starting a fade.
    if (m_selected == selected) return;
    m_selected = selected;
    restyle();
}

// Derives the whole look from the selected, hovered and enabled states, so it has to run after a
// change to any of them. Selected wins over disabled for the label's colour and over hovered for
// the background.
void SidebarNavRow::restyle()
{
    m_icon->setStyleSheet(QStringLiteral("font-size: 18px; border-radius: 8px; background: %1;")
                              .arg(m_selected ? QStringLiteral("white") : QStringLiteral("transparent")));
    m_label->setStyleSheet(m_selected     ? QStringLiteral("font-size: 13px; font-weight: bold; color: #00413C;")
                           : isEnabled() ? QStringLiteral("font-size: 13px; font-weight: 500; color: #616161;")
                                         : QStringLiteral("font-size: 13px; font-weight: 500; color: #BDBDBD;"));
    // Disabling the icon directly means it no longer comes back with its parent, so it has to be
    // enabled again here when the row is.
    m_icon->setEnabled(isEnabled());
    m_bar->setStyleSheet(m_selected ? QStringLiteral("background: #006A63; border-radius: 1px;")
                                    : QStringLiteral("background: transparent;"));
    animateTo(m_selected ? kTealTint : m_hovered ? kTealHover : QColor(Qt::transparent));
}

// The fade starts from the colour now on screen, which each step stores in m_background. A row
// left halfway through its hover fade therefore turns back from there without a jump.
void SidebarNavRow::animateTo(const QColor& colour)
{
    const QColor from = m_background;
    animateValue(this, 160, 0, 1, QEasingCurve::InOutQuad, [this, from, colour](qreal t) {
        m_background = mixColours(from, colour, t);
        update();
    });
}

void SidebarNavRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_background);
    painter.drawRoundedRect(rect().adjusted(8, 2, -8, -2), 10, 10);
    if (hasFocus()) {
        // Inset one pixel more than the background: the 1.5 px line centred at 9 reaches out to
        // 8.25, inside the fill that begins at 8.
        painter.setPen(QPen(QColor(0x00, 0x6A, 0x63, 120), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect().adjusted(9, 3, -9, -3), 10, 10);
    }
}

void SidebarNavRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    restyle();
    QWidget::enterEvent(event);
}

void SidebarNavRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    restyle();
    QWidget::leaveEvent(event);
}

void SidebarNavRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The click counts on release, and only inside the row, so dragging off before letting go
    // cancels it. The row is still used after the callback, which must therefore not delete it
    // directly.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick) m_onClick();
    QWidget::mouseReleaseEvent(event);
}

void SidebarNavRow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Return is the main key and Enter the one on the keypad. A key handled here skips the base
    // class, which would ignore the event and pass it on to the parent.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && m_onClick) {
        m_onClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SidebarNavRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Hover is forgotten on disabling, so a row that can no longer be clicked does not keep
        // its hover tint.
        if (!isEnabled()) m_hovered = false;
        restyle();
    }
    QWidget::changeEvent(event);
}

SidebarShell::SidebarShell(const QString& title, const QString& icon, std::vector<SidebarItem> items,
                           int selectedIndex, std::function<void(int)> onSelect, std::vector<QWidget*> pages,
                           QWidget* parent)
    : QWidget(parent), m_selected(selectedIndex), m_onSelect(std::move(onSelect))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("sidebarPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the white to the panel; a bare background rule would also pass down
    // to its child widgets.
    m_panel->setStyleSheet(QStringLiteral("#sidebarPanel { background: white; }"));
    m_panel->setFixedWidth(kPanelWidth);
    auto* panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(0, 12, 0, 0);
    auto* heading = new QHBoxLayout();
    heading->setContentsMargins(12, 0, 12, 8);
    m_titleIcon = new QLabel(icon, m_panel);
    m_titleIcon->setFixedSize(36, 36);
    m_titleIcon->setAlignment(Qt::AlignCenter);
    m_titleIcon->setStyleSheet(QStringLiteral("color: white; border-radius: 10px; background: qlineargradient(x1:0, y1:0,"
                                              " x2:1, y2:1, stop:0 #006A63, stop:1 #00413C);"));
    m_title = new QLabel(m_panel);
    m_title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    heading->addWidget(m_titleIcon);
    heading->addWidget(m_title, 1);
    panel->addLayout(heading);
    auto* divider = new QFrame(m_panel);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    panel->addWidget(divider);
    auto* scroll = new QScrollArea(m_panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The panel's white shows through the list.
    scroll->setObjectName(QStringLiteral("sidebarRows"));
    scroll->setStyleSheet(QStringLiteral("#sidebarRows, #sidebarRows > QWidget, #sidebarRowsHost { background: white; }"));
    auto* rowsHost = new QWidget(scroll);
    rowsHost->setObjectName(QStringLiteral("sidebarRowsHost"));
    m_rowsLayout = new QVBoxLayout(rowsHost);
    m_rowsLayout->setContentsMargins(0, 4, 0, 4);
    m_rowsLayout->setSpacing(2);
    // The stretch stays last and pushes the rows to the top; setItems() inserts each new row in
    // front of it.
    m_rowsLayout->addStretch(1);
    scroll->setWidget(rowsHost);
    panel->addWidget(scroll, 1);

    m_content = new QWidget(this);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    auto* header = new QWidget(m_content);
    header->setObjectName(QStringLiteral("sidebarContentHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#sidebarContentHeader { background: white; border-bottom: 1px solid #E0E0E0; }"));
    header->setFixedHeight(52);
    auto* headerRow = new QHBoxLayout(header);
    m_headerIcon = new QLabel(header);
    m_headerLabel = new QLabel(header);
    m_headerLabel->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    headerRow->addWidget(m_headerIcon);
    headerRow->addWidget(m_headerLabel, 1);
    m_pages = new QStackedWidget(m_content);
    // Pages are matched to items by position alone, so both lists must be in the same order.
    for (QWidget* page : pages) m_pages->addWidget(page);
    m_pages->installEventFilter(this);
    content->addWidget(header);
    content->addWidget(m_pages, 1);

    row->addWidget(m_panel);
    row->addWidget(m_content, 1);

    setTitle(title);
    // Needs the rows' layout, the header and the filled stack, since it ends by selecting the
    // page.
    setItems(std::move(items));
    // Puts panel and content at the start of the entrance before the first paint, so they are not
    // seen in place and then thrown back out.
    applyEntrance(0);
}

namespace {

// The selected page made, a stand-in for each other one.
std::vector<QWidget*> firstPageMade(const std::vector<SidebarShell::MakePage>& makers, int selectedIndex)
{
    std::vector<QWidget*> pages;
    for (std::size_t i = 0; i < makers.size(); ++i) {
        QWidget* page = nullptr;
        // An empty maker, or one that returns null, gives the selected page the notice. The other
        // pages get a blank widget, which keeps their indexes in the stack right.
        if (static_cast<int>(i) == selectedIndex) page = makers[i] ? makers[i]() : nullptr;
        pages.push_back(page ? page : static_cast<int>(i) == selectedIndex ? SidebarShell::unavailablePage() : new QWidget());
    }
    return pages;
}

}  // namespace

// The makers are only read while the other constructor runs and are stored at the end. Until then
// m_makers is empty, so the selection made there finds nothing to make. With makers A, none and C
// and index 0 selected, A is made at once, and the notice and C are left to make.
SidebarShell::SidebarShell(const QString& title, const QString& icon, std::vector<SidebarItem> items, int selectedIndex,
                           std::function<void(int)> onSelect, std::vector<MakePage> makers, QWidget* parent)
    : SidebarShell(title, icon, std::move(items), selectedIndex, std::move(onSelect), firstPageMade(makers, selectedIndex),
                   parent)
{
    // What is left to make: every page but the selected one, made with the shell.
    for (std::size_t i = 0; i < makers.size(); ++i) {
        if (static_cast<int>(i) == selectedIndex) makers[i] = nullptr;
        else if (!makers[i]) makers[i] = [] { return unavailablePage(); };
    }
    m_makers = std::move(makers);
}

QWidget* SidebarShell::page(int index)
{
    if (index < 0 || index >= m_pages->count()) return nullptr;
    if (index < static_cast<int>(m_makers.size()) && m_makers[static_cast<std::size_t>(index)]) {
        const MakePage make = std::exchange(m_makers[static_cast<std::size_t>(index)], nullptr);
        QWidget* made = make();
        replacePage(index, made ? made : unavailablePage());
    }
    return m_pages->widget(index);
}

void SidebarShell::replacePage(int index, QWidget* page)
{
    // Forgets the maker, so that a page put in from outside is not replaced later by makeNext().
    // The index must be that of a page in the stack.
    if (index < static_cast<int>(m_makers.size())) m_makers[static_cast<std::size_t>(index)] = nullptr;
    QWidget* old = m_pages->widget(index);
    // The new page takes the index and pushes the old one up by one; removing the old one then
    // gives the later pages their indexes back.
    m_pages->insertWidget(index, page);
    if (old) {
        m_pages->removeWidget(old);
        // Taking a page out of the stack does not delete it. Deleting it later lets code of that
        // page which may still be running finish first.
        old->deleteLater();
    }
}

int SidebarShell::pagesToMake() const
{
    return static_cast<int>(std::count_if(m_makers.begin(), m_makers.end(), [](const MakePage& m) { return bool(m); }));
}

bool SidebarShell::eventFilter(QObject* watched, QEvent* event)
{
    // The other pages wait for the shown page's first frame: while the entrance fades
    // the content in from nothing, the shell is drawn before the page is.
    if (watched == m_pages && event->type() == QEvent::Paint) startMaking();
    return QWidget::eventFilter(watched, event);
}

void SidebarShell::startMaking()
{
    // The flag keeps a single chain of timers going, however many paints arrive. The zero timer
    // lets the current paint finish before a page is built.
    if (m_making || pagesToMake() == 0) return;
    m_making = true;
    QTimer::singleShot(0, this, &SidebarShell::makeNext);
}

void SidebarShell::makeNext()
{
    // Under another screen nothing is made: the next frame of this one goes on with it.
    if (!isVisible()) {
        // Clearing the flag lets the next paint of the stack start the chain again.
        m_making = false;
        return;
    }
    // Searched afresh each turn, since a selection in between may have made a page: with 1, 2 and
    // 3 left and 3 chosen meanwhile, only 1 and 2 follow.
    const auto next = std::find_if(m_makers.begin(), m_makers.end(), [](const MakePage& m) { return bool(m); });
    if (next == m_makers.end()) return;
    page(static_cast<int>(next - m_makers.begin()));
    // One page a turn: what comes in between is drawn and answered.
    QTimer::singleShot(0, this, &SidebarShell::makeNext);
}

void SidebarShell::setTitle(const QString& title)
{
    // Of the 80, the heading's margins take 24 and the icon 36; the remaining 20 leave room for
    // spacing.
    m_title->setText(elided(m_title, title, kPanelWidth - 80));
    m_title->setToolTip(title);
}

QString SidebarShell::titleText() const { return m_title->text(); }
QString SidebarShell::headerText() const { return m_headerLabel->text(); }

void SidebarShell::setItems(std::vector<SidebarItem> items)
{
    m_items = std::move(items);
    // Surplus rows go from the end, so each remaining row keeps its place. Its callback holds only
    // its index and stays right when the item is replaced. They are deleted at once, so the list
    // must not shrink from inside a click on one of them.
    while (m_rows.size() > m_items.size()) {
        delete m_rows.back();
        m_rows.pop_back();
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (i < m_rows.size()) {
            m_rows[i]->setItem(m_items[i]);
            continue;
        }
        const int index = static_cast<int>(i);
        auto* navRow = new SidebarNavRow(m_items[i], [this, index] {
            if (m_onSelect) m_onSelect(index);
        });
        m_rowsLayout->insertWidget(index, navRow);
        m_rows.push_back(navRow);
    }
    // Notices already made are found by object name and get their text again in the active
    // language.
    for (int i = 0; i < m_pages->count(); ++i)
        if (auto* notice = m_pages->widget(i)->findChild<QLabel*>(QStringLiteral("unavailableNotice")))
            notice->setText(ShellTexts::of().notAvailableYet());
    // Selecting the same index again marks any new row and refreshes the header from the new
    // items. The callback is not called.
    setSelectedIndex(m_selected);
}

// The page has no parent yet; the stack it is added to becomes its owner.
QWidget* SidebarShell::unavailablePage()
{
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    auto* notice = new QLabel(ShellTexts::of().notAvailableYet(), page);
    notice->setObjectName(QStringLiteral("unavailableNotice"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setStyleSheet(QStringLiteral("font-size: 18px; color: rgba(0,0,0,138);"));
    column->addWidget(notice);
    return page;
}

void SidebarShell::setSelectedIndex(int index)
{
    page(index);
    m_selected = index;
    for (size_t i = 0; i < m_rows.size(); ++i) m_rows[i]->setSelected(static_cast<int>(i) == index);
    // An index without an item leaves the header and shown page as they were, with no row marked.
    // The page count is checked separately, as there may be fewer pages than items.
    if (index >= 0 && index < static_cast<int>(m_items.size())) {
        m_headerIcon->setText(m_items[static_cast<size_t>(index)].icon);
        m_headerLabel->setText(m_items[static_cast<size_t>(index)].label);
        if (index < m_pages->count()) m_pages->setCurrentIndex(index);
    }
}

void SidebarShell::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The entrance plays once; coming back to the shell later shows it in place.
    if (m_started) return;
    m_started = true;
    animateValue(this, kEntranceMs, 0, 1, QEasingCurve::OutCubic, [this](qreal t) { applyEntrance(t); });
}

// At 0 the panel is a full width outward and the content 60 px outward and invisible; at 0.5 they
// are half a width and 30 px away, with the content at half opacity. The animation has to reach 1
// for the effects to be removed.
void SidebarShell::applyEntrance(qreal t)
{
    m_entrance = t;
    if (t >= 1) {
        // Once in place the effects go: a page with a fade of its own would otherwise
        // be drawn through two nested effects, which leaves it blank.
        m_panel->setGraphicsEffect(nullptr);
        m_content->setGraphicsEffect(nullptr);
        // The shown page is drawn by now even where its own children cover the stack.
        startMaking();
        return;
    }
    // Toward the outer edge: left in a left-to-right layout, right in a right-to-left one.
    const qreal outward = layoutDirection() == Qt::RightToLeft ? 1 : -1;
    TransformFadeEffect* panel = transformFade(m_panel);
    panel->setOffset(QPointF(outward * kPanelWidth * (1 - t), 0));
    TransformFadeEffect* content = transformFade(m_content);
    content->setOffset(QPointF(outward * 60 * (1 - t), 0));
    content->setOpacity(t);
}

}  // namespace korval
