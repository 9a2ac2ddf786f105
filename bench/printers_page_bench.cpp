// The printers' two screens. The printer form opening, first frame drawn, while the
// system takes 2 s to list its print queues: the list is read beside the form, so the
// form must not wait for it; beside it, the same controls made and drawn by plain Qt.
// The printers page over 50 printers and 500 categories: reading both and drawing the
// first frame of the cards; beside it, the same two reads as bare SQLite statements and
// the same cards as plain labels. Targets: the form within 50 ms and the page within
// 30 ms at the median.
#include "bench/bench_support.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/settings/printer_form.h"
#include "korval_pos/screens/settings/printers_settings.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/devices/pos_printer_helper.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/widgets/fields/app_dropdown_field.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/local_shared.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace korval;
using korval::bench::Statement;

// Times two screens, each drawn into an image without being shown, against plain Qt widgets
// holding similar content. A shop built on first use supplies what the screens need: a store
// filled through the helpers, a user, a print service whose queue list is slow on purpose, and a
// host for dialogs. Reads that belong to a page are timed with it, while the form gets its printer
// and categories ready made. Each timed pass makes its widgets afresh and also destroys them, so
// both costs are in the figures on either side.
constexpr int kPrinters = 50;
constexpr int kCategories = 500;
constexpr int kSlowListMs = 2000;

// One user serves for both steps: the helpers store the categories and printers in this name, and
// the app provider holds the same user when the screens are built.
const User kPrintersManager{.id = QStringLiteral("bench-manager"),
                            .name = QStringLiteral("Manager"),
                            .roles = {QStringLiteral("settingsManage"), QStringLiteral("inventoryManage")}};

// Stands in for the program that prints: it returns a default result at once, so no benchmark can
// send anything to a real printer.
class PrintersBenchProgram final : public PrinterProgram {
public:
    PrintRun print(const QString&, const QString&) override { return {}; }
};

// Goes through the helpers instead of SQL, so the rows are stored as the program itself stores
// them. Categories come first because the printers refer to them by the ids given on saving.
void fillPrinters(DatabaseService& service)
{
    std::vector<QString> ids;
    for (int c = 0; c < kCategories; ++c) {
        const auto category = service.categoryHelper->saveCategoryDetails(
            kPrintersManager, Category{.name = QStringLiteral("فئة %1").arg(c, 3, 10, QLatin1Char('0')),
                                       .nameEn = QStringLiteral("Category %1").arg(c, 3, 10, QLatin1Char('0'))});
        if (!category) throw std::runtime_error("a category was not stored");
        ids.push_back(category->id.value_or(QString()));
    }
    for (int p = 0; p < kPrinters; ++p) {
        QStringList categories;
        // Printer p gets 2 + p % 4 categories, so two to five, picked 13 places apart. For p = 1
        // these are numbers 7, 20 and 33, which is why the plain form below says that 3 categories
        // are selected. The highest place reached is 49 * 7 + 4 * 13 = 395, so with 500 categories
        // the remainder never wraps and no printer gets one twice.
        for (int k = 0; k < 2 + p % 4; ++k) categories << ids[static_cast<std::size_t>((p * 7 + k * 13) % kCategories)];
        if (!service.posPrinterHelper->createPosPrinter(
                kPrintersManager, PosPrinter{.name = QStringLiteral("Printer %1").arg(p + 1),
                                             .address = QStringLiteral("queue_%1").arg(p + 1),
                                             .type = p % 3 ? QStringLiteral("80mm") : QStringLiteral("A4"),
                                             .isPrimary = p == 0,
                                             .categories = categories}))
            throw std::runtime_error("a printer was not stored");
    }
}

// The order of the members matters: the print service is built on the program and the modal host
// on the root widget, so each user is declared after what it uses and would be destroyed before
// it.
struct PrintersShop {
    QTemporaryDir dir;
    std::unique_ptr<LocalShared> settings;
    std::unique_ptr<AppProvider> app;
    PrintersBenchProgram program;
    std::unique_ptr<PrintService> printing;
    QWidget root;
    std::unique_ptr<ModalHost> modals;
};

// Makes the shop on the first call and hands out the same one afterwards. The root is a QWidget,
// which needs a QApplication, so the first call has to come from a running benchmark and not from
// a global initialiser. The shop is not deleted, so its widgets are not torn down at exit after
// the application object has gone.
PrintersShop& printersShop()
{
    static PrintersShop* s = [] {
        DatabaseService& service = korval::bench::sharedStore(fillPrinters);
        auto* shop = new PrintersShop;
        shop->settings = std::make_unique<LocalShared>(shop->dir.filePath(QStringLiteral("store.tw")));
        shop->app = std::make_unique<AppProvider>();
        shop->app->init(service, *shop->settings);
        shop->app->setUser(kPrintersManager);
        shop->printing = std::make_unique<PrintService>(shop->program);
        std::vector<SystemPrinter> queues;
        for (int p = 0; p < kPrinters; ++p)
            queues.push_back({QStringLiteral("Printer %1").arg(p + 1), QStringLiteral("queue_%1").arg(p + 1)});
        // Replaces the reading of the system's queues with a fixed list that takes 2,000 ms to
        // arrive, so the result does not depend on the printers of the machine. It is set before
        // any form exists, since a form made earlier could ask the real system.
        shop->printing->systemPrinters().setReader(SystemPrinters::fixed(queues, kSlowListMs));
        shop->root.resize(1100, 760);
        shop->modals = std::make_unique<ModalHost>(&shop->root);
        return shop;
    }();
    return *s;
}

void BM_PrinterFormOpensWhileTheListIsSlow(benchmark::State& state)
{
    PrintersShop& shop = printersShop();
    // The store is asked for without a filler here, so printersShop() has to come first: its call
    // brings fillPrinters.
    DatabaseService& service = korval::bench::sharedStore();
    // Both reads stay outside the loop, so only the making and drawing of the form are timed.
    const PosPrinter printer = service.posPrinterHelper->getAvailablePrinters().at(1);
    const std::vector<Category> categories = service.categoryHelper->findCategories({});
    QImage frame(560, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        PrinterForm form(*shop.app, *shop.modals, *service.posPrinterHelper, *shop.printing, printer, categories);
        form.resize(frame.size());
        // Rendering into an image needs no visible window, so neither the window system nor the
        // screen's refresh enters the time.
        form.render(&frame);
        // The frame is finished and the queues are still being read: this proves that the form did
        // not wait. A form that blocked for the two seconds would find the reading over and stop
        // the benchmark.
        if (!shop.printing->systemPrinters().isReading()) throw std::runtime_error("the list answered at once");
    }
}

// The same controls made and drawn by plain Qt, the queues left out as the form's
// first frame leaves them.
void BM_RawPrinterFormControls(benchmark::State& state)
{
    QImage frame(560, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QWidget form;
        auto* column = new QVBoxLayout(&form);
        column->addWidget(new QLabel(QStringLiteral("Edit Printer")));
        column->addWidget(new QLabel(QStringLiteral("Name *")));
        auto* name = new QLineEdit(QStringLiteral("Printer 2"));
        column->addWidget(name);
        // This row has no parent yet. Adding it to the column hands its label and buttons to the
        // form, which then frees them at the end of the pass.
        auto* addressRow = new QHBoxLayout;
        addressRow->addWidget(new QLabel(QStringLiteral("Printer Address *")), 1);
        addressRow->addWidget(new QPushButton(QStringLiteral("Refresh")));
        addressRow->addWidget(new QPushButton(QStringLiteral("Test")));
        column->addLayout(addressRow);
        column->addWidget(new QComboBox);
        auto* tiles = new QHBoxLayout;
        tiles->addWidget(new QPushButton(QStringLiteral("80mm Receipt\nStandard thermal receipt printer")));
        tiles->addWidget(new QPushButton(QStringLiteral("A4 Document\nFull page document printer")));
        column->addLayout(tiles);
        column->addWidget(new QCheckBox(QStringLiteral("Primary Printer")));
        column->addWidget(new QLabel(QStringLiteral("3 categories selected")));
        auto* footer = new QHBoxLayout;
        footer->addWidget(new QPushButton(QStringLiteral("Cancel")));
        footer->addWidget(new QPushButton(QStringLiteral("Update")));
        column->addLayout(footer);
        form.resize(frame.size());
        form.render(&frame);
    }
}

void BM_PrintersPageShows(benchmark::State& state)
{
    PrintersShop& shop = printersShop();
    DatabaseService& service = korval::bench::sharedStore();
    QImage frame(1100, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        PrintersSettings page(*shop.app, *shop.modals, *service.posPrinterHelper, *service.categoryHelper, *shop.printing);
        page.resize(frame.size());
        page.render(&frame);
        // Checked after drawing, so a page that came up empty or with part of the list cannot pass
        // for a fast one.
        if (page.printers().size() != kPrinters) throw std::runtime_error("not every printer");
    }
}

// Both tables read bare, and a card of labels per printer (name, address, type, its
// first three categories by name) in a scroll area, drawn.
void BM_RawPrintersCards(benchmark::State& state)
{
    sqlite3* db = korval::bench::sharedStore().database().handle();
    Statement printers(db, "SELECT * FROM pos_printers");
    Statement categories(db, "SELECT * FROM categories");
    // The statements select every column, so the positions are looked up by name once, before the
    // timing starts, and stay right if the tables gain columns.
    const int nameColumn = printers.column("name"), addressColumn = printers.column("address"),
              typeColumn = printers.column("type"), listColumn = printers.column("categories");
    const int idColumn = categories.column("id"), englishColumn = categories.column("nameEn");
    QImage frame(1100, 700, QImage::Format_ARGB32_Premultiplied);
    // SQLite gives a null pointer for a NULL value, which becomes an empty string here. The bytes
    // it points to last only until the next step or reset, so they are copied into a QString at
    // once.
    const auto text = [](sqlite3_stmt* stmt, int column) {
        const unsigned char* t = sqlite3_column_text(stmt, column);
        return t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
    };
    for (auto _ : state) {
        QHash<QString, QString> names;
        while (sqlite3_step(categories.stmt) == SQLITE_ROW)
            names.insert(text(categories.stmt, idColumn), text(categories.stmt, englishColumn));
        // Rewinds the statement so that the next pass reads the table from its first row.
        sqlite3_reset(categories.stmt);
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        int count = 0;
        while (sqlite3_step(printers.stmt) == SQLITE_ROW) {
            auto* card = new QWidget(list);
            auto* column = new QVBoxLayout(card);
            column->addWidget(new QLabel(text(printers.stmt, nameColumn)));
            column->addWidget(new QLabel(text(printers.stmt, addressColumn)));
            column->addWidget(new QLabel(QStringLiteral("Type: ") + text(printers.stmt, typeColumn)));
            auto* chips = new QHBoxLayout;
            // Takes the column as ids parted by commas and keeps three at most: a printer with
            // five categories gets three labels, one with two gets two. An id missing from the
            // names gives an empty label.
            for (const QString& id : text(printers.stmt, listColumn).split(QLatin1Char(','), Qt::SkipEmptyParts).mid(0, 3))
                chips->addWidget(new QLabel(names.value(id)));
            for (const char* action : {"Set Primary", "✎", "🖨", "🗑"}) chips->addWidget(new QPushButton(QString::fromUtf8(action)));
            column->addLayout(chips);
            rows->addWidget(card);
            ++count;
        }
        sqlite3_reset(printers.stmt);
        if (count != kPrinters) throw std::runtime_error("not every printer");
        // The scroll area takes ownership of the list here, after the layout and all cards are in
        // place; QScrollArea wants the layout set before the widget is handed over.
        scroll.setWidget(list);
        scroll.resize(frame.size());
        scroll.render(&frame);
    }
}

BENCHMARK(BM_PrinterFormOpensWhileTheListIsSlow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPrinterFormControls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintersPageShows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPrintersCards)->Unit(benchmark::kMillisecond);

}  // namespace

// Widgets need a QApplication, so that type is named for the runner. The theme is applied to the
// application and not to single screens, so the plain Qt controls are drawn under it too.
int main(int argc, char** argv)
{
    return korval::bench::runBenchmarks<QApplication>(argc, argv, [](QApplication& app) {
        korval::theme::apply(app);
        korval::theme::installUiFonts();
    });
}
