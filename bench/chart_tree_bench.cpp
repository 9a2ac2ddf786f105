// The chart-of-accounts tree over 2,000 accounts five levels deep, one main account
// holding 1,000 customers, drawn offscreen at the size of the finance centre's page:
// the first paint after the accounts arrive (target: at most 50 ms at the median) and
// opening the account of 1,000 children (at most 16 ms, one frame). Beside them the same
// two steps on a plain QTreeView over a QStandardItemModel of the same accounts.
#include "bench/bench_support.h"
#include "korval_pos/screens/finance/chart_tree_model.h"
#include "korval_pos/screens/finance/chart_tree_view.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QApplication>
#include <QImage>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

namespace {

using namespace korval;

// Both views and both images take this one size, so the two sides lay out and paint the same area
// and their times can be compared.
const QSize kPageSize(1080, 640);  // the tree's part of the finance centre at 1366 × 768

// The id, name and balance all come from the number, so the chart is the same on each run. The
// balance is the number's length times 10.5: "1" gives 10.5 and "125001" gives 63. A parentNo of
// nullopt makes a root.
Account chartBenchAccount(const QString& number, const std::optional<QString>& parentNo, bool primary, bool general = false)
{
    Account a;
    a.id = QStringLiteral("acc-") + number;
    a.name = QStringLiteral("Account ") + number;
    a.accountNo = number;
    a.type = QStringLiteral("debtor");
    a.subType = QStringLiteral("budget");
    a.parentNo = parentNo;
    a.isPrimary = primary;
    a.isGeneral = general;
    a.balance = number.size() * 10.5;
    return a;
}

// 1 › 12 › 125 › 1,000 customers; 1 › 11 › 111 › 20 groups › 48 accounts each (five
// levels); the other roots with a few children. 2,000 accounts in all.
const std::vector<Account>& chart()
{
    // Built once, on the first call, then shared by the four benchmarks as the same constant list.
    // A parent is pushed before its children, and Plain::fill() needs that order: it looks a
    // parent up among the accounts already added.
    static const std::vector<Account> all = [] {
        std::vector<Account> out;
        out.push_back(chartBenchAccount("1", std::nullopt, true, true));
        out.push_back(chartBenchAccount("12", QStringLiteral("1"), true));
        out.push_back(chartBenchAccount("125", QStringLiteral("12"), true));
        // Three digits is the least width, not a limit: 1 gives "125001" and 1000 gives "1251000",
        // so the numbers stay distinct.
        for (int i = 1; i <= 1000; ++i)
            out.push_back(chartBenchAccount(QStringLiteral("125%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("125"), false));
        out.push_back(chartBenchAccount("11", QStringLiteral("1"), true));
        out.push_back(chartBenchAccount("111", QStringLiteral("11"), true));
        for (int g = 1; g <= 20; ++g) {
            const QString group = QStringLiteral("111%1").arg(g, 2, 10, QLatin1Char('0'));
            out.push_back(chartBenchAccount(group, QStringLiteral("111"), true));
            for (int i = 1; i <= 48; ++i)
                out.push_back(chartBenchAccount(group + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), group, false));
        }
        // Fills up to exactly 2,000. The branch of 125 takes 1,003 accounts with its ancestors,
        // and 11 with 111 and the groups takes 2 + 20 × 49 = 982, which makes 1,985. The remaining
        // 15 are the roots 2 to 6 with two children each. Both loops test the size, so changing
        // the counts above cannot push the list past 2,000 from here.
        for (int root = 2; out.size() < 2000; ++root) {
            const QString number = QString::number(root);
            out.push_back(chartBenchAccount(number, std::nullopt, true, true));
            for (int i = 1; i <= 2 && out.size() < 2000; ++i)
                out.push_back(chartBenchAccount(number + QString::number(i), number, false));
        }
        // The loop above only adds, so this catches larger counts further up: a chart that had
        // already passed 2,000 would otherwise be measured under the wrong size.
        if (out.size() != 2000) throw std::runtime_error("the chart is not 2,000 accounts");
        return out;
    }();
    return all;
}

// The model is declared before the view that points at it, so it is constructed first and
// destroyed last. Keep that order.
struct Tree {
    Tree() : view(&model), image(kPageSize, QImage::Format_ARGB32_Premultiplied)
    {
        view.resize(kPageSize);
        view.show();
    }
    void paint() { view.render(&image); }
    // Opens 1 and 12, so that 125 is the row to open.
    int openToCustomers()
    {
        // toggle() flips a row, so this is called once on freshly set accounts; a second call
        // would close 1 again. Each row number is looked up only after the toggle before it,
        // because opening an account moves the rows below it.
        model.toggle(model.rowOf(QStringLiteral("1")));
        model.toggle(model.rowOf(QStringLiteral("12")));
        return model.rowOf(QStringLiteral("125"));
    }
    ChartTreeModel model;
    ChartTreeView view;
    QImage image;
};

void BM_ChartTreeFirstPaint(benchmark::State& state)
{
    Tree tree;
    for (auto _ : state) {
        // Setting the accounts is timed together with the paint, as one step. The plain side
        // likewise times its filling and its render.
        tree.model.setAccounts(chart());
        tree.paint();
        // constBits() hands over the pixels without detaching the image, so keeping the result
        // alive adds no copy to the time.
        benchmark::DoNotOptimize(tree.image.constBits());
    }
}

void BM_ChartTreeOpenThousandChildren(benchmark::State& state)
{
    Tree tree;
    tree.model.setAccounts(chart());
    const int row = tree.openToCustomers();
    // One paint before the loop, so the first opening measured does not also carry the cost of the
    // first drawing.
    tree.paint();
    for (auto _ : state) {
        tree.model.toggle(row);
        tree.paint();
        benchmark::DoNotOptimize(tree.image.constBits());
        // Closing the account again is left out of the time, and so is the check. With the other
        // accounts closed there are nine rows before the opening (six roots, 11, 12 and 125) and
        // 1,009 after it, so a limit of 1,000 tells the two apart.
        state.PauseTiming();
        if (tree.model.rowCount() < 1000) throw std::runtime_error("the children did not open");
        tree.model.toggle(row);
        state.ResumeTiming();
    }
}

// --- the baseline ----------------------------------------------------------------------

struct Plain {
    Plain() : image(kPageSize, QImage::Format_ARGB32_Premultiplied)
    {
        view.resize(kPageSize);
        // Lets QTreeView take one row's height for all of them. Without it the view would have to
        // measure rows one by one, and the baseline would be slower than a plain tree needs to be.
        view.setUniformRowHeights(true);
        view.show();
    }
    // The same tree as standard items: name, number and balance.
    void fill()
    {
        // clear() deletes the items of the previous fill, which the model owns. The pointers in
        // byNumber are therefore good for this fill only, and the hash is local.
        model.clear();
        QHash<QString, QStandardItem*> byNumber;
        for (const Account& a : chart()) {
            QList<QStandardItem*> row{new QStandardItem(a.name), new QStandardItem(a.accountNo),
                                      new QStandardItem(DoubleActions::formatCurrency(a.balance))};
            // A root, and also an account whose parent has not been added yet, gets nullptr here
            // and becomes a top-level row.
            QStandardItem* parent = a.parentNo ? byNumber.value(*a.parentNo) : nullptr;
            if (parent) parent->appendRow(row);
            else model.appendRow(row);
            // The first item of the row stands for the account, since QTreeView shows only the
            // children of column 0.
            byNumber.insert(a.accountNo, row.front());
        }
    }
    QStandardItemModel model;
    QTreeView view;
    QImage image;
};

void BM_PlainTreeFirstPaint(benchmark::State& state)
{
    Plain plain;
    for (auto _ : state) {
        // The view is detached while the model is filled, so it does not follow 2,000 single
        // insertions, and attaching the model again makes it start from a closed tree on each
        // round.
        plain.view.setModel(nullptr);
        plain.fill();
        plain.view.setModel(&plain.model);
        plain.view.render(&plain.image);
        benchmark::DoNotOptimize(plain.image.constBits());
    }
}

void BM_PlainTreeOpenThousandChildren(benchmark::State& state)
{
    Plain plain;
    plain.fill();
    plain.view.setModel(&plain.model);
    // The positions rest on the order in chart(): 1 is the first root, 12 is pushed before 11, and
    // 125 is the first child of 12. The indexes stay valid through the loop because the model is
    // not changed there, only the view's expansion.
    const QModelIndex one = plain.model.index(0, 0);
    const QModelIndex twelve = plain.model.index(0, 0, one);
    const QModelIndex customers = plain.model.index(0, 0, twelve);
    plain.view.expand(one);
    plain.view.expand(twelve);
    plain.view.render(&plain.image);
    for (auto _ : state) {
        plain.view.expand(customers);
        plain.view.render(&plain.image);
        benchmark::DoNotOptimize(plain.image.constBits());
        state.PauseTiming();
        plain.view.collapse(customers);
        state.ResumeTiming();
    }
}

}  // namespace

// Five repetitions reported as aggregates give the median that the targets are set for. Each chart
// benchmark is registered next to its plain counterpart, so the pairs stand together in the
// output.
BENCHMARK(BM_ChartTreeFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainTreeFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ChartTreeOpenThousandChildren)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainTreeOpenThousandChildren)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// QApplication rather than QGuiApplication, because both trees are widgets.
int main(int argc, char** argv)
{
    return korval::bench::runBenchmarks<QApplication>(argc, argv, [](QApplication& app) {
        theme::installUiFonts();
        theme::apply(app);
    });
}
