/*
 * Shows the restaurant tables as a grid of tiles and returns the one the user taps. The
 * constructor reads the occupancy once, makes a tile for each table and counts the free and
 * occupied ones; later searches and filters only hide or show those tiles. A tap closes the dialog
 * with the tile's index, which ask() turns back into a table, reading its open order if it was
 * occupied. Every change of query, filter or language goes through applyFilter(), which also
 * chooses between the grid and the message in its place.
 */
#include "korval_pos/widgets/tables/tables_grid_dialog.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/settings_texts.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/flow_layout.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/log.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace korval {

namespace {

// Green marks a free table and amber an occupied one in the tiles, counters and tabs alike; grey
// carries no state.
const QColor kGreen{0x2E, 0x7D, 0x32};
const QColor kAmber{0xB2, 0x6A, 0x00};
const QColor kGrey{0x61, 0x61, 0x61};

QString pillStyle(const QColor& colour)
{
    return QStringLiteral("QLabel { color: %1; background: %2; border-radius: 12px; padding: 4px 12px; font-weight: 600; }")
        .arg(theme::css(colour), theme::css(colour, 0.12));
}

}  // namespace

TableTile::TableTile(const TableOccupancy& table, QWidget* parent) : QAbstractButton(parent), m_table(table)
{
    setObjectName(QStringLiteral("tableTile"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kSide, kSide);
    setToolTip(table.table.displayName());
}

// An occupied table shows its running total as currency, a free one the word for available.
QString TableTile::statusText() const
{
    const SettingsTexts& s = SettingsTexts::of();
    return m_table.occupied() ? DoubleActions::formatCurrency(m_table.total) : s.tableAvailable();
}

QString TableTile::linesText() const
{
    return m_table.occupied() ? QStringLiteral("%1 %2").arg(m_table.lineCount).arg(SettingsTexts::of().tableItems()) : QString();
}

// Draws the whole tile by hand from the table's occupancy, in rows at fixed heights: mark and dot
// from 10 to 38, name from 48 to 72, status from 78 to 100, and the item count from 102 to 122 for
// an occupied table. A larger font or a new row has to fit between these.
void TableTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool busy = m_table.occupied();
    const QColor accent = busy ? kAmber : kGreen;
    // The inset of one pixel leaves room for the outer half of the normal 1.5 pixel outline, which
    // is drawn centred on the edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    QColor fill = busy ? QColor(0xFF, 0xF4, 0xE0) : Qt::white;
    // A factor of 104 divides the brightness by 1.04, so white drops from 255 to about 245 under
    // the pointer or while pressed.
    if (isDown() || underMouse()) fill = fill.darker(104);
    p.fillPath(shape, fill);
    p.setPen(QPen(accent, underMouse() ? 2.5 : 1.5));
    p.drawPath(shape);

    QFont font = p.font();
    const int margin = 10;
    // The table mark and the status dot on the top line.
    font.setPixelSize(22);
    p.setFont(font);
    p.setPen(accent);
    p.drawText(QRect(margin, margin, width() - 2 * margin, 28), Qt::AlignLeading | Qt::AlignVCenter, QStringLiteral("🍽"));
    p.setBrush(accent);
    p.setPen(Qt::NoPen);
    // The dot is no text and gets no alignment, so it is mirrored by hand: its centre is 15 pixels
    // from the right edge, or from the left edge in a right-to-left layout. Its height of 24 is
    // the middle of the mark's row.
    const qreal dotX = layoutDirection() == Qt::RightToLeft ? margin + 5 : width() - margin - 5;
    p.drawEllipse(QPointF(dotX, margin + 14), 5, 5);

    font.setPixelSize(16);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x21, 0x21, 0x21));
    const QRect nameRect(margin, 48, width() - 2 * margin, 24);
    // A name too long for the row is cut with an ellipsis; the tooltip set in the constructor
    // still has it in full.
    p.drawText(nameRect, Qt::AlignCenter, QFontMetrics(font).elidedText(m_table.table.displayName(), Qt::ElideRight, nameRect.width()));

    font.setPixelSize(busy ? 15 : 13);
    font.setBold(busy);
    p.setFont(font);
    p.setPen(accent);
    p.drawText(QRect(margin, 78, width() - 2 * margin, 22), Qt::AlignCenter, statusText());
    if (busy) {
        font.setPixelSize(12);
        font.setBold(false);
        p.setFont(font);
        p.setPen(kGrey);
        p.drawText(QRect(margin, 102, width() - 2 * margin, 20), Qt::AlignCenter, linesText());
    }
}

TablesGridDialog::TablesGridDialog(RestaurantTableHelper& stored, QWidget* parent) : DialogCard(parent)
{
    setObjectName(QStringLiteral("tablesDialog"));
    theme::styleAsCard(this, 16);
    setMinimumSize(560, 420);
    setMaximumSize(sizeHint());

    std::vector<TableOccupancy> tables;
    try {
        tables = stored.findTableOccupancy();
    } catch (const std::exception& e) {
        // A failed read leaves the list empty and the dialog still opens. The flag lets
        // applyFilter() tell this apart from a shop that has no tables.
        m_readFailed = true;
        logLine(QStringLiteral("[tables] Failed to read the tables: ") + QString::fromUtf8(e.what()));
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* icon = new QLabel(QStringLiteral("🍽"), this);
    icon->setStyleSheet(QStringLiteral("font-size: 22px;"));
    m_title = new QLabel(this);
    m_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    header->addWidget(icon);
    header->addWidget(m_title);
    header->addSpacing(12);
    // The order is total, free, occupied, and retranslate() fills the counters by the same
    // indexes.
    const QColor counterColours[3] = {kGrey, kGreen, kAmber};
    for (int i = 0; i < 3; ++i) {
        m_counters[i] = new QLabel(this);
        m_counters[i]->setStyleSheet(pillStyle(counterColours[i]));
        header->addWidget(m_counters[i]);
    }
    header->addStretch(1);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("closeTables"));
    m_close->setText(QStringLiteral("✕"));
    m_close->setAutoRaise(true);
    m_close->setStyleSheet(theme::closeButtonStyle());
    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    header->addWidget(m_close);
    column->addLayout(header);

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(12);
    m_search = new AppSearchField(KitTexts::of().searchHint(), [this](const QString& text) {
        m_query = text;
        applyFilter();
    });
    toolbar->addWidget(m_search, 1);
    for (int i = 0; i < 3; ++i) {
        m_tabs[i] = new QPushButton(this);
        m_tabs[i]->setObjectName(QStringLiteral("tablesFilter%1").arg(i));
        m_tabs[i]->setCheckable(true);
        m_tabs[i]->setCursor(Qt::PointingHandCursor);
        // The tab's index is cast straight to the filter, so the enum's values have to follow the
        // tabs: all, available, occupied.
        connect(m_tabs[i], &QPushButton::clicked, this, [this, i] { setFilter(static_cast<StateFilter>(i)); });
        toolbar->addWidget(m_tabs[i]);
    }
    column->addLayout(toolbar);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* grid = new QWidget(m_scroll);
    auto* flow = new FlowLayout(10, grid);
    flow->setContentsMargins(0, 0, 0, 0);
    m_tiles.reserve(tables.size());
    for (const TableOccupancy& table : tables) {
        auto* tile = new TableTile(table, grid);
        (table.occupied() ? m_occupied : m_free) += 1;
        // The index is the tile's place among all tiles, not among the visible ones, so filtering
        // does not change what a tap returns.
        const int index = static_cast<int>(m_tiles.size());
        connect(tile, &TableTile::clicked, this, [this, index] { done(index); });
        flow->addWidget(tile);
        m_tiles.push_back(tile);
    }
    m_scroll->setWidget(grid);
    m_scroll->viewport()->setAutoFillBackground(false);
    // setWidget() switches the grid's background filling on, so it can be switched off only after
    // that call.
    grid->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("tablesEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("font-size: 16px; color: rgba(0,0,0,138);"));
    column->addWidget(m_empty, 1);

    // This comes last because it writes to the widgets made above; through applyFilter() it also
    // sets the first state of tiles, tabs and message.
    retranslate();
}

// Opens the dialog and calls `chosen` with the table and its open order, or with nothing when no
// table was picked or the order could not be read. The sales helper is captured by reference, so
// it has to outlive the open dialog.
TablesGridDialog* TablesGridDialog::ask(ModalHost& modals, RestaurantTableHelper& stored, SalesHelper& sales,
                                std::function<void(std::optional<TablePickResult>)> chosen)
{
    auto* dialog = new TablesGridDialog(stored);
    // The tiles live as long as the dialog: the choice is copied before it goes.
    std::vector<TableOccupancy> tables;
    // Copied in tile order, so the index returned by the dialog selects the same table here.
    for (const TableTile* tile : dialog->tiles()) tables.push_back(tile->table());
    modals.open(dialog, [&sales, tables = std::move(tables), chosen = std::move(chosen)](const QVariant& result) {
        bool ok = false;
        const int index = result.toInt(&ok);
        // A QVariant that cannot be converted gives 0, which is also the first table's index, so
        // the number counts only together with `ok`. The range check then guards the access to the
        // list.
        if (!result.isValid() || !ok || index < 0 || index >= static_cast<int>(tables.size())) {
            chosen(std::nullopt);
            return;
        }
        const TableOccupancy& picked = tables[static_cast<std::size_t>(index)];
        TablePickResult pick{.table = picked.table, .openSale = std::nullopt};
        // The occupancy dates from when the dialog was built, while the order is read now, after
        // the choice.
        if (picked.occupied()) {
            try {
                pick.openSale = sales.findOpenSaleForTable(idText(picked.table.id));
            } catch (const std::exception& e) {
                logLine(QStringLiteral("[tables] Failed to read the open order: ") + QString::fromUtf8(e.what()));
                // The pick is given up as a whole: passing the table on without its order would
                // make an occupied table look like a free one.
                chosen(std::nullopt);
                return;
            }
        }
        chosen(std::move(pick));
    });
    return dialog;
}

void TablesGridDialog::setFilter(StateFilter filter)
{
    m_filter = filter;
    applyFilter();
}

void TablesGridDialog::applyFilter()
{
    // Only the Arabic name is searched, as the tiles show it.
    const QString query = m_query.trimmed().toLower();
    int shown = 0;
    for (TableTile* tile : m_tiles) {
        const bool busy = tile->table().occupied();
        // With the filter for free tables the left comparison is false, so it equals `busy` only
        // for tiles that are not occupied; with the busy filter it is true and keeps the occupied
        // ones.
        bool show = m_filter == StateFilter::All || (m_filter == StateFilter::Busy) == busy;
        if (show && !query.isEmpty()) show = tile->table().table.name.toLower().contains(query);
        tile->setVisible(show);
        shown += show ? 1 : 0;
    }
    const SettingsTexts& s = SettingsTexts::of();
    QString empty;
    // The read failure is tested first, because it also leaves no tiles and would otherwise be
    // reported as having no tables. The last case means that tables exist but none passes the
    // filter and search.
    if (m_readFailed) empty = s.tablesReadFailed();
    else if (m_tiles.empty()) empty = QStringLiteral("🍽\n") + s.noTables();
    else if (shown == 0) empty = QStringLiteral("⊘\n") + s.tablesNoResults();
    m_empty->setText(empty);
    // Grid and message hold the same place in the column, so exactly one of them is visible.
    m_empty->setVisible(!empty.isEmpty());
    m_scroll->setVisible(empty.isEmpty());
    styleTabs();
}

void TablesGridDialog::styleTabs()
{
    const QColor colours[3] = {theme::kPrimary, kGreen, kAmber};
    for (int i = 0; i < 3; ++i) {
        const bool on = static_cast<int>(m_filter) == i;
        // A click toggles a checkable button, so tapping the current tab would uncheck it; the
        // state is set again from m_filter.
        m_tabs[i]->setChecked(on);
        m_tabs[i]->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 16px; padding: 6px 16px;"
                                                " background: %2; color: %3; font-weight: 600; min-height: 22px; }")
                                     .arg(theme::css(colours[i]), on ? theme::css(colours[i]) : QStringLiteral("white"),
                                          on ? QStringLiteral("white") : theme::css(colours[i])));
    }
}

std::vector<TableTile*> TablesGridDialog::shownTiles() const
{
    std::vector<TableTile*> shown;
    for (TableTile* tile : m_tiles)
        if (!tile->isHidden()) shown.push_back(tile);
    return shown;
}

// Uses the label's own hidden flag, so the answer is right even before the dialog is on screen.
QString TablesGridDialog::emptyText() const { return m_empty->isHidden() ? QString() : m_empty->text(); }

void TablesGridDialog::retranslate()
{
    const SettingsTexts& s = SettingsTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    m_title->setText(s.selectTable());
    m_counters[0]->setText(s.totalTablesFormat().arg(m_tiles.size()));
    m_counters[1]->setText(s.availableTablesFormat().arg(m_free));
    m_counters[2]->setText(s.occupiedTablesFormat().arg(m_occupied));
    m_close->setToolTip(s.closeDialogTooltip());
    m_search->setHint(kit.searchHint());
    m_tabs[0]->setText(s.tablesFilterAll());
    m_tabs[1]->setText(s.tableAvailable());
    m_tabs[2]->setText(s.tableOccupied());
    // The message in the grid's place is also a translated text, and applyFilter() writes it anew.
    applyFilter();
    // The tiles look up their words while painting, so a repaint is enough to change their
    // language.
    for (TableTile* tile : m_tiles) tile->update();
}

}  // namespace korval
