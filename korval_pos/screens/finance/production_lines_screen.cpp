/*
 * Lists the production lines with their unit costs and leads from each row to an editor or a
 * production run. The first show schedules load(), which pairs each line with its cost and hands
 * the rows to the model; buildRow() then picks the action a row offers. A save in the editor and a
 * confirmed run both come back to load(), so the rows are renewed there and nowhere else. A failed
 * read leaves the model as it was.
 */
#include "korval_pos/screens/finance/production_lines_screen.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/production_screen_texts.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/list/list_empty_state.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/production/produce_dialog.h"
#include "korval_pos/widgets/production/production_line_editor.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace korval {

namespace {

// One colour per mode, shared by the avatar, the mode pill and the action icon, so that a row
// reads as one thing.
const QColor kProductionLineAuto = theme::kPrimary;
const QColor kProductionLineManual{0xEF, 0x6C, 0x00};

// The order has to match the Column enum and the cells built in buildRow(). The titles are read in
// the current language, which is why retranslate() asks for the columns again.
std::vector<ListColumn> productionLineColumns()
{
    const ProductionScreenTexts& s = ProductionScreenTexts::of();
    return {{s.productionItemColumn(), 6, Qt::AlignLeading, CellKind::Avatar},
            {s.productionMode(), 2, Qt::AlignCenter, CellKind::Pill},
            {KitTexts::of(s).actionsLabel(), 1, Qt::AlignCenter, CellKind::Actions}};
}

}  // namespace

// A line with no bill, or whose bill has an empty mode, counts as "auto". Such a line is never
// offered a run, because canRun() needs a mode other than "auto" as well as materials.
QString ProductionLineRow::mode() const
{
    if (!line.bom || line.bom->productionMode.isEmpty()) return QStringLiteral("auto");
    return line.bom->productionMode;
}

// Members are initialised in the order the class declares them, so m_empty has to stay declared
// before m_table, which takes it as an argument.
ProductionLinesScreen::ProductionLinesScreen(AppContext& context, const ItemHelper& items, BomHelper& boms,
                                             ProductionHelper& production, QWidget* parent)
    : QWidget(parent), m_context(context), m_items(items), m_boms(boms), m_production(production),
      m_model(new RecordTableModel<ProductionLineRow>(
          productionLineColumns(), [this](const ProductionLineRow& r, int) { return buildRow(r); }, this)),
      m_empty(new ListEmptyState(QStringLiteral("🏭"), QString())), m_table(new ListTable(m_empty, this)),
      m_autoHint(new QLabel(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    m_autoHint->setWordWrap(true);
    m_autoHint->setStyleSheet(QStringLiteral("color: #00695C; background: #E0F2F1; border-radius: 8px; padding: 8px 12px;"));
    m_autoHint->hide();
    column->addWidget(m_autoHint);
    column->addWidget(m_table, 1);
    m_table->setModel(m_model);
    m_table->setRowHeight(70);
    // Nothing has been read yet, so the table starts as loading and stays so until the first
    // load() ends.
    m_table->setLoading(true);
    m_table->setOnRowTapped([this](int row) { openEditor(row); });
    // Gives the empty state and the hint their first texts; both were created without any.
    retranslate();
}

void ProductionLinesScreen::retranslate()
{
    const ProductionScreenTexts& s = ProductionScreenTexts::of();
    m_empty->setMessage(s.noProductionItems() + QLatin1Char('\n') + s.noProductionItemsHint());
    m_autoHint->setText(QStringLiteral("ⓘ  ") + s.modeAuto() + QStringLiteral(": ") + s.autoHint());
    // New column titles first, then the rows, because buildRow() also puts translated words into
    // the cells.
    m_model->setColumns(productionLineColumns());
    m_model->rebuildRows();
}

void ProductionLinesScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show event comes each time the widget is shown again, for example on returning to its
    // page. The flag limits this path to one read.
    if (m_started) return;
    m_started = true;
    // After the first frame, so that the ring turns while the lines are read.
    QTimer::singleShot(0, this, &ProductionLinesScreen::load);
}

// Both queries finish before the model is changed, so an exception in either one leaves the
// earlier rows whole and m_loads uncounted.
void ProductionLinesScreen::load()
{
    m_table->setLoading(true);
    try {
        std::vector<ProductionLine> lines = m_boms.findProductionLines();
        // The costs have to be asked for before the loop below, which moves the lines out of the
        // vector. They are matched to the lines by index.
        const std::vector<ProductionCost> costs = m_production.unitCosts(lines);
        std::vector<ProductionLineRow> rows;
        rows.reserve(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            rows.push_back({std::move(lines[i]), i < costs.size() ? costs[i] : ProductionCost{}});
        m_model->setRecords(std::move(rows));
        ++m_loads;
    } catch (const std::exception& e) {
        // The rows read last stay; the next save or run reads again.
        qWarning().noquote() << "[production] lines read failed:" << e.what();
    }
    // Runs after a failed read too, and judges by the rows now held: a single automatic line is
    // enough to show the hint.
    m_autoHint->setVisible(std::any_of(rows().begin(), rows().end(), [](const ProductionLineRow& r) { return r.isAuto(); }));
    // Outside the try block, so that the ring also stops when the read has failed.
    m_table->setLoading(false);
}

ListTableRow ProductionLinesScreen::buildRow(const ProductionLineRow& row)
{
    const ProductionScreenTexts& s = ProductionScreenTexts::of();
    const bool isAuto = row.isAuto();
    const QColor colour = isAuto ? kProductionLineAuto : kProductionLineManual;
    // With materials the subtitle gives the unit cost to two decimals and the number of materials;
    // otherwise it says there is no recipe. The bill is dereferenced only after hasMaterials() has
    // confirmed it. Each number is isolated so that it keeps its order inside right-to-left text.
    const QString subtitle =
        row.hasMaterials()
            ? s.costLineFormat().arg(isolated(fixedDecimals(row.cost.unitCost(), 2)),
                                     isolated(QString::number(row.line.bom->items.size())))
            : s.noRecipe();
    std::vector<ListActionIcon> actions;
    // True just for a manual line with materials. An automatic line, or a manual one with an empty
    // bill, gets the edit action instead.
    if (row.canRun()) {
        const std::optional<User>& me = m_context.app.user();
        // With no user signed in this is false. The run button then stays visible but disabled,
        // and its tooltip gives the reason.
        const bool allowed = me && me->roles.contains(QStringLiteral("inventoryManage"));
        const QString item = row.line.item.id.value_or(QString());
        actions.push_back({.name = QStringLiteral("run"),
                           .icon = QStringLiteral("▶"),
                           .color = kProductionLineManual,
                           .onPressed =
                               [this, item] {
                                   // The row is looked up by item id at the moment of the press. A
                                   // row number captured when the cells were built could point at
                                   // another line after a reload.
                                   for (std::size_t i = 0; i < rows().size(); ++i)
                                       if (rows()[i].line.item.id.value_or(QString()) == item) openProduceDialog(static_cast<int>(i));
                               },
                           .tooltip = allowed ? s.runProduction() : RefusalTexts::of().actionNotPermitted(),
                           .enabled = allowed});
    } else {
        // Without a run to offer, the row still shows what it leads to: its editor.
        const QString item = row.line.item.id.value_or(QString());
        actions.push_back({.name = QStringLiteral("edit"),
                           .icon = QStringLiteral("✎"),
                           .color = kProductionLineAuto,
                           .onPressed =
                               [this, item] {
                                   // Found by item id at press time, for the same reason as the
                                   // run action.
                                   for (std::size_t i = 0; i < rows().size(); ++i)
                                       if (rows()[i].line.item.id.value_or(QString()) == item) openEditor(static_cast<int>(i));
                               },
                           .tooltip = CommonTexts::of(s).edit()});
    }
    return {{
        {.text = isolated(row.line.item.displayName()), .detail = subtitle, .icon = QStringLiteral("🏭"), .color = colour},
        {.text = isAuto ? s.modeAuto() : s.modeManual(), .color = colour},
        {.actions = std::move(actions)},
    }};
}

void ProductionLinesScreen::openEditor(int row)
{
    // Taps and direct calls share this check; a row outside the list does nothing.
    if (row < 0 || row >= static_cast<int>(rows().size())) return;
    QPointer<ProductionLinesScreen> self(this);
    auto* editor = new ProductionLineEditor(m_context.app, m_context.modals, m_items, m_boms, m_production,
                                            rows()[static_cast<std::size_t>(row)].line.item);
    // Each save reads again at once, however the editor is closed afterwards: the line
    // just made Manual shows its run button behind the editor. A close without a save
    // reads nothing.
    connect(editor, &ProductionLineEditor::saved, this, &ProductionLinesScreen::load);
    m_context.modals.open(editor);
}

void ProductionLinesScreen::openProduceDialog(int row)
{
    if (row < 0 || row >= static_cast<int>(rows().size())) return;
    const ProductionLineRow& r = rows()[static_cast<std::size_t>(row)];
    QPointer<ProductionLinesScreen> self(this);
    // Copied because the callback below runs once the dialog has closed, when r may refer to a row
    // that a reload has replaced.
    const QString name = r.line.item.displayName();
    m_context.modals.open(new ProduceDialog(m_context.app, m_production, r.line.item, r.cost),
                          [self, name](const QVariant& result) {
                              // The screen may be gone by the time the dialog closes, in which
                              // case self is null. An invalid or false result means nothing was
                              // produced, so there is neither a message nor a new read.
                              if (!self || !result.isValid() || !result.toBool()) return;
                              FloatingMessage::show(self, ProductionScreenTexts::of().producedFormat().arg(isolated(name)),
                                                    FloatingMessage::Kind::Success);
                              self->load();
                          });
}

}  // namespace korval
