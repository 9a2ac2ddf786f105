// The list kit with 20,000 rows (avatar, text, pill, amount and action columns, as the
// products and sales lists have them), drawn offscreen into an image the size of a
// list screen's table: the first paint after the records arrive, and a scroll from one
// end to the other with every row built afresh. Target: each at most 16 ms at the
// median (one frame). Beside them, the same two steps on a plain QTableView over a
// QStandardItemModel of the same texts, and QPainter drawing one screenful of the
// texts by hand.
#include "bench/bench_support.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/list_table_view.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/theme.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using namespace korval;

// Shared by the product list, the standard model and the row checks, so both tables and the
// hand-drawn baseline work on the same number of rows.
constexpr int kRows = 20000;
const QSize kTableSize(1340, 560);  // the table of a list screen at 1366 × 768

struct Product {
    QString name;
    QString code;
    QString category;
    QString amount;
    bool inStock;
};

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for every benchmark. The values depend only on the index, which makes runs comparable.
const std::vector<Product>& products()
{
    static const std::vector<Product> all = [] {
        std::vector<Product> out;
        out.reserve(kRows);
        // Row 1000 gives barcode 6200000001000 (62 and the index padded to 11 digits), Category 0,
        // amount 23.50 (1000 % 977 = 23) and is in stock (1000 % 7 = 6). Rows 0, 7, 14 and so on
        // are out of stock.
        for (int i = 0; i < kRows; ++i)
            out.push_back({QStringLiteral("Product %1").arg(i), QStringLiteral("62%1").arg(i, 11, 10, QLatin1Char('0')),
                           QStringLiteral("Category %1").arg(i % 40), QStringLiteral("%1.50").arg(i % 977), i % 7 != 0});
        return out;
    }();
    return all;
}

// The order here must match the order of the cells in rowOf(), which fills them by position.
std::vector<ListColumn> columns()
{
    return {{QStringLiteral("Name"), 3, Qt::AlignCenter, CellKind::Avatar, Qt::AlignLeading},
            {QStringLiteral("Barcode"), 2, Qt::AlignCenter},
            {QStringLiteral("Stock"), 1, Qt::AlignCenter, CellKind::Pill},
            {QStringLiteral("Price"), 2, Qt::AlignCenter, CellKind::Currency},
            {QStringLiteral("Actions"), 2, Qt::AlignCenter, CellKind::Actions}};
}

// Turns one record into five cells, one for each entry of columns(). The model in Kit calls it
// through a lambda that ignores the row number. Designated initialisers have to follow the order
// in which the fields are declared, so a new field can't be put just anywhere.
ListTableRow rowOf(const Product& p)
{
    // The icon is the first letter of the name, "P" for every generated product.
    return {{{.text = p.name, .icon = p.name.left(1)},
             {.text = p.code, .detail = p.category},
             {.text = p.inStock ? QStringLiteral("12.0") : QStringLiteral("0.0"),
              .color = p.inStock ? QColor(0x2E, 0x7D, 0x32) : theme::kError},
             {.text = p.amount},
             {.actions = {{.name = QStringLiteral("edit"), .icon = QStringLiteral("✎"), .color = theme::kPrimary,
                           .onPressed = [] {}, .tooltip = QStringLiteral("Edit")},
                          {.name = QStringLiteral("delete"), .icon = QStringLiteral("🗑"), .color = theme::kError,
                           .onPressed = [] {}, .tooltip = QStringLiteral("Delete"), .enabled = p.inStock}}}}};
}

// The model is declared before the table because members are destroyed in reverse: the table,
// which was given a plain pointer to the model, goes first.
struct Kit {
    Kit()
        : model(columns(), [](const Product& p, int) { return rowOf(p); }),
          table(new ListTable(new ListEmptyState(QStringLiteral("∅"), QStringLiteral("No Products found")))),
          image(kTableSize, QImage::Format_ARGB32_Premultiplied)
    {
        table->setModel(&model);
        table->setRowHeight(48);
        table->resize(kTableSize);
        table->show();
    }
    // Renders straight into the image, so the cost of painting falls inside the caller's timed
    // loop instead of waiting for a paint event.
    void paint()
    {
        table->render(&image);
    }
    RecordTableModel<Product> model;
    std::unique_ptr<ListTable> table;
    QImage image;
};

void BM_ListKitFirstPaint(benchmark::State& state)
{
    Kit kit;
    for (auto _ : state) {
        kit.model.setRecords(products());
        kit.paint();
        // A model short of rows could paint sooner and report a misleadingly good time, so a wrong
        // count throws.
        if (kit.model.rowCount() != kRows) throw std::runtime_error("rows missing");
        benchmark::DoNotOptimize(kit.image.constBits());
    }
}

void BM_ListKitScrollToTheEnd(benchmark::State& state)
{
    Kit kit;
    // Filling the model and painting once before the loop keeps the first paint out of the scroll
    // timing.
    kit.model.setRecords(products());
    kit.paint();
    ListTableView* view = kit.table->view();
    bool atEnd = false;
    for (auto _ : state) {
        // The rows at the far end are built as they come into view.
        kit.model.rebuildRows();
        if (atEnd) view->scrollToTop();
        else view->scrollToBottom();
        // Alternating the ends makes each pass cross the whole list. Without the flip, every pass
        // after the first would already be at the bottom and move nothing.
        atEnd = !atEnd;
        kit.paint();
        benchmark::DoNotOptimize(kit.image.constBits());
    }
    // At 48 pixels a row the content is 960,000 pixels high, less about one viewport for the
    // scroll range. The bound of 800,000 leaves room for that, yet catches a list that is missing
    // many rows or whose range counts rows instead of pixels.
    if (view->verticalScrollBar()->maximum() < kRows * 40) throw std::runtime_error("not scrolled through all rows");
}

// --- the baselines -------------------------------------------------------------------

std::unique_ptr<QStandardItemModel> standardModel()
{
    // The size is set up front, so each setItem() fills an existing slot. The model takes
    // ownership of the items and deletes all 100,000 with itself.
    auto model = std::make_unique<QStandardItemModel>(kRows, 5);
    const auto& all = products();
    for (int r = 0; r < kRows; ++r) {
        const Product& p = all[static_cast<std::size_t>(r)];
        model->setItem(r, 0, new QStandardItem(p.name));
        model->setItem(r, 1, new QStandardItem(p.code));
        model->setItem(r, 2, new QStandardItem(p.inStock ? QStringLiteral("12.0") : QStringLiteral("0.0")));
        model->setItem(r, 3, new QStandardItem(p.amount));
        model->setItem(r, 4, new QStandardItem(QStringLiteral("Edit Delete")));
    }
    return model;
}

// The view doesn't own its model, so the model is declared first and outlives it. The constructor
// leaves the view without a model; each benchmark attaches it when its measurement needs it.
struct Plain {
    Plain() : model(standardModel()), image(kTableSize, QImage::Format_ARGB32_Premultiplied)
    {
        view.resize(kTableSize);
        // Fixed rows of 48 pixels match the kit's row height, so both tables show a similar number
        // of rows and no row is sized by its contents.
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.verticalHeader()->setDefaultSectionSize(48);
        view.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        view.show();
    }
    std::unique_ptr<QStandardItemModel> model;
    QTableView view;
    QImage image;
};

void BM_PlainTableFirstPaint(benchmark::State& state)
{
    Plain plain;
    for (auto _ : state) {
        // Setting the model a view already has does nothing, so it is detached first to make every
        // pass attach it anew. The items were created in the constructor, so their creation isn't
        // timed here.
        plain.view.setModel(nullptr);
        plain.view.setModel(plain.model.get());
        plain.view.render(&plain.image);
        benchmark::DoNotOptimize(plain.image.constBits());
    }
}

// The items stay in the model between passes, so this times only the jump and the repaint, with no
// rebuilding of rows.
void BM_PlainTableScrollToTheEnd(benchmark::State& state)
{
    Plain plain;
    plain.view.setModel(plain.model.get());
    plain.view.render(&plain.image);
    bool atEnd = false;
    for (auto _ : state) {
        if (atEnd) plain.view.scrollToTop();
        else plain.view.scrollToBottom();
        atEnd = !atEnd;
        plain.view.render(&plain.image);
        benchmark::DoNotOptimize(plain.image.constBits());
    }
}

// One screenful of the texts drawn by hand: the least a frame of the list can cost.
void BM_RawTextScreenful(benchmark::State& state)
{
    QImage image(kTableSize, QImage::Format_ARGB32_Premultiplied);
    const auto& all = products();
    // 560 / 48 is 11, and one more covers the partly visible row at the bottom: 12 rows reach 576
    // pixels, and the image clips the rest.
    const int visible = kTableSize.height() / 48 + 1;
    int first = 0;
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
        const int width = kTableSize.width() / 5;
        for (int r = 0; r < visible; ++r) {
            const Product& row = all[static_cast<std::size_t>(first + r)];
            const int y = r * 48;
            p.fillRect(0, y, kTableSize.width(), 48, r % 2 ? Qt::white : QColor(0xFA, 0xFA, 0xFA));
            const QString cells[] = {row.name, row.code, row.category, row.amount, QStringLiteral("Edit Delete")};
            for (int c = 0; c < 5; ++c) p.drawText(QRect(c * width, y, width, 48), Qt::AlignCenter, cells[c]);
        }
        // Switches between rows 0 and 19,988, so the texts change on each pass as in the scroll
        // benchmarks. The last index read is 19,988 + 11 = 19,999, the end of the list.
        first = first == 0 ? kRows - visible : 0;
        benchmark::DoNotOptimize(image.constBits());
    }
}

}  // namespace

// Five repetitions reported as aggregates only, which include the median that the 16 ms target
// refers to.
BENCHMARK(BM_ListKitFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainTableFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ListKitScrollToTheEnd)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainTableScrollToTheEnd)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawTextScreenful)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // The benchmarks create widgets, which need a QApplication; a QGuiApplication would not do.
    return korval::bench::runBenchmarks<QApplication>(argc, argv, [](QApplication& app) {
        theme::installUiFonts();
        theme::apply(app);
    });
}
