#pragma once
// A paired shop for the sale-document screens: the standard chart, tea in stock, a
// clerk who sells, corrects sales and reads reports, and sales posted by the data layer
// as the checkout posts them. A printing program that only records what it was given.
#include "../shell_fixture.h"
#include "../catalogue/catalogue_lists_fixture.h"
#include "../../widgets/list_table_probe.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_pos/services/printing/printer_program.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/dialogs/view_invoice.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/list_table_view.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "../../../pdf_probe.h"
#include "test_fixtures/standard_chart.h"

#include <QPushButton>

#include <QMutex>

#include <memory>

namespace korval::test {

class RecordingPrinter : public PrinterProgram {
public:
    PrintRun print(const QString& pdfPath, const QString& printerAddress) override
    {
        QMutexLocker lock(&m_mutex);
        m_calls << pdfPath + QLatin1Char('|') + printerAddress;
        return m_answer;
    }
    QStringList calls()
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    // What every later run answers, as a printer out of paper would.
    void answer(const PrintRun& run)
    {
        QMutexLocker lock(&m_mutex);
        m_answer = run;
    }

private:
    QMutex m_mutex;
    QStringList m_calls;
    PrintRun m_answer;
};

class SalesShop : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();
        seedStandardChart(service());
        db().executeScript(QStringLiteral(
            "INSERT INTO items (id, name, nameEn, unit, qty, lowStockThreshold, qtyReminderEnabled)"
            "  VALUES ('tea', 'شاي', 'Tea', 'tea-piece', 10000, 0, 0);"
            "INSERT INTO item_units (id, item, name, qty) VALUES ('tea-piece', 'tea', 'Piece', 1);"));
        clerk = addUser(QStringLiteral("Amal Hassan"), QStringLiteral("amal"), QStringLiteral("pw"),
                        {QStringLiteral("sell"), QStringLiteral("sales"), QStringLiteral("sellEdit"), QStringLiteral("reports")});
        printerProgram = &printer;
    }
    void TearDown() override
    {
        m_alerts.reset();
        m_window.reset();
        ShellFixture::TearDown();
    }

    // Opens the window in the language, signed in as `user`, at the route.
    template <class Screen>
    Screen* open(const char* route, const User& user, const char* locale = "en")
    {
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(locale));
        // One window at a time, and the cards it raises caught here.
        m_alerts.reset();
        m_window.reset();
        openWindow(QStringLiteral("/device-mode"));
        m_alerts = std::make_unique<AlertStack::PresenterScope>(
            [this](const MessageData& m, bool isError) { alerts << (isError ? QStringLiteral("error: ") : QString()) + m.message; });
        app().setUser(user);
        EXPECT_TRUE(navigator().push(QString::fromLatin1(route)));
        // A screen that is a tab of the top page (the shifts in the reports centre) counts.
        auto* screen = topAs<Screen>();
        if (!screen && navigator().top()) screen = navigator().top()->template findChild<Screen*>();
        EXPECT_NE(screen, nullptr);
        if (screen) {
            EXPECT_TRUE(settled(screen));
        }
        return screen;
    }
    template <class Screen>
    static bool settled(Screen* screen)
    {
        return QTest::qWaitFor([&] { return screen->loadsStarted() > 0 && !screen->isLoading(); }, 3000);
    }

    // Tea at 10.00 a piece with 1.50 tax.
    static SellItem tea(double qty, double price = 10, double tax = 1.5)
    {
        return SellItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-piece"),
                        .unitName = QStringLiteral("Piece"), .qty = qty, .price = price, .tax = tax};
    }
    // A sale of `qty` pieces by `user`, paid as `type` says.
    Sell sell(double qty, const char* type = "Cash", std::optional<QString> customer = std::nullopt,
              std::optional<DateTime> at = std::nullopt, std::optional<User> by = std::nullopt)
    {
        const User& seller = by ? *by : clerk;
        const double total = qty * 11.5;
        Sell sale{.customerName = std::move(customer), .user = *seller.id, .userName = seller.name,
                  .type = QString::fromLatin1(type), .tax = qty * 1.5, .total = total, .items = {tea(qty)}};
        if (sale.type == QLatin1String("E-Payment")) sale.ePayment = total;
        else if (sale.type == QLatin1String("Dual")) sale.cash = total - 5, sale.ePayment = 5;
        else sale.cash = total;
        if (at) sale.createdAt = *at;
        const Outcome<Sell> stored = service().salesHelper->createSale(seller, sale);
        EXPECT_TRUE(stored);
        return stored ? *stored : Sell{};
    }
    // The shift closed at `end` and `owner`'s next one opened from then, as the end of a
    // shift does it.
    Session closeAndOpen(const Session& shift, const DateTime& end, const User& owner)
    {
        const User manager{.roles = {QStringLiteral("closeSession")}};
        const Outcome<Session> next =
            service().sessionHelper->closeAndOpen(manager, shift.id.value_or(QString()), end, owner);
        EXPECT_TRUE(next);
        return next ? *next : Session{};
    }
    // An open table order, which is not a sale document.
    void openOrder()
    {
        Sell order{.user = *clerk.id, .userName = clerk.name, .type = QStringLiteral("Cash"), .total = 11.5,
                   .tableId = QStringLiteral("t1"), .tableName = QStringLiteral("T1"), .items = {tea(1)}};
        ASSERT_TRUE(service().salesHelper->saveOpenOrder(clerk, order));
    }
    // The document's time, set as a clock would have.
    void stamp(const Sell& document, const DateTime& at)
    {
        db().execute(QStringLiteral("UPDATE sales SET createdAt = ? WHERE id = ?"), {ss(at.toIso()), ss(*document.id)});
    }

    // The catalogue lists' ways of typing and choosing from a chip's menu.
    struct Drive : CatalogueListsFixture {
        using CatalogueListsFixture::choose;
        using CatalogueListsFixture::retype;
    };
    // Chooses from the screen's chip menu and waits for the page and the chips made again.
    template <class Screen, class Owner>
    static bool choose(Screen* screen, MenuChip* (Owner::*chip)() const, const QString& entry)
    {
        if (!Drive::choose((screen->*chip)(), entry)) return false;
        const bool done = QTest::qWaitFor([&] { return !screen->isLoading() && (screen->*chip)()->shownLabel() == entry; }, 3000);
        QCoreApplication::processEvents();
        return done;
    }
    // The document numbers of the page, in their order.
    template <class Screen>
    static QStringList numbers(Screen* screen)
    {
        QStringList out;
        for (const auto& document : screen->rows()) out << document.invoiceNo;
        return out;
    }

    // One query of a document list as a person makes it, and the numbers it shows.
    struct Query {
        QString text;
        const char* typeLabel;  // as the type chip's menu shows it
        std::optional<DateRange> days;
        const char* sortLabel;
        QStringList expected;
    };
    // Runs each query in turn on the open screen (days, type, sort, then the search)
    // and checks the page: the numbers in order, the total, page 1.
    template <class Screen>
    void expectQueries(Screen* screen, const std::vector<Query>& queries)
    {
        EXPECT_EQ(screen->sortChip()->shownLabel(), QStringLiteral("Newest First"));
        for (const Query& t : queries) {
            SCOPED_TRACE(t.text.toStdString() + " / " + t.typeLabel + " / " + t.sortLabel);
            if (t.days) {
                screen->setDays(*t.days);
                ASSERT_TRUE(settled(screen));
                QCoreApplication::processEvents();  // the chips are made again
            }
            ASSERT_TRUE(choose(screen, &Screen::typeChip, QString::fromUtf8(t.typeLabel)));
            ASSERT_TRUE(choose(screen, &Screen::sortChip, QString::fromUtf8(t.sortLabel)));
            Drive::retype(screen->search()->input(), t.text);
            ASSERT_TRUE(settled(screen));
            EXPECT_EQ(numbers(screen), t.expected);
            EXPECT_EQ(screen->total(), t.expected.size());
            EXPECT_EQ(screen->currentPage(), 1);
        }
    }

    // A primary printer of each paper, and none.
    struct Paper {
        const char* name;
        std::vector<PosPrinter> printers;
        double width;  // points; an A4 page is 595 wide, a roll about 227
        bool printed;
    };
    static std::vector<Paper> papers()
    {
        PosPrinter a4{.id = QStringLiteral("p1"), .name = QStringLiteral("Office"), .address = QStringLiteral("queue-office"),
                      .type = QStringLiteral("A4"), .isPrimary = true};
        PosPrinter roll = a4;
        roll.type = QStringLiteral("80mm");
        return {{"A4", {a4}, 595, true}, {"80mm", {roll}, 227, true}, {"none", {}, 227, false}};
    }
    // Taps the list's first row and reads the previewed document back: its paper and
    // the texts it must hold. Print then reaches the primary printer, or, without one,
    // an error card says so. Call with the printers already in the cache.
    void expectFirstRowPrinted(ListTable* table, const Paper& paper, const QStringList& texts)
    {
        alerts.clear();
        const int printedBefore = static_cast<int>(printer.calls().size());
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, rowCentre(table, 0));
        auto* preview = qobject_cast<ViewInvoice*>(window().context().modals.topCard());
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(preview->actionButton()->text().endsWith(QStringLiteral("Print")));

        const QString file = preview->file();  // the preview closes on Print
        const PdfProbe pdf = PdfProbe::fromFile(file);
        ASSERT_TRUE(pdf.ok());
        EXPECT_NEAR(pdf.pageSize().width(), paper.width, 15);
        QString text;
        for (int p = 0; p < pdf.pages(); ++p) text += pdf.text(p);
        for (const QString& expected : texts)
            EXPECT_TRUE(PdfProbe::reads(text, expected)) << expected.toStdString() << "\n" << text.toStdString();

        QTest::mouseClick(preview->actionButton(), Qt::LeftButton);
        if (paper.printed) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return printer.calls().size() == printedBefore + 1; }, 3000));
            ASSERT_TRUE(QTest::qWaitFor([&] { return m_services.printing->pendingJobs() == 0; }, 5000));
            EXPECT_EQ(printer.calls().back(), file + QStringLiteral("|queue-office"));
            EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.isEmpty(); }, 3000));
            EXPECT_EQ(printer.calls().size(), printedBefore);
            EXPECT_TRUE(alerts.front().startsWith(QStringLiteral("error: ")));
        }
    }

    // With one row shown: without a shop record the row's document says "Error
    // generating" and opens nothing; without the lines' table a reload says "Error
    // loading data" and keeps what was shown.
    template <class Screen>
    void expectFailuresShown(Screen* screen, const char* linesTable)
    {
        ASSERT_EQ(screen->rows().size(), 1u);
        app().setDevice(std::nullopt);
        screen->viewInvoice(screen->rows().front());
        EXPECT_EQ(floating(FloatingMessage::Kind::Error), QStringList{QStringLiteral("Error generating")});
        EXPECT_FALSE(window().context().modals.isOpen());

        db().execute(QStringLiteral("DROP TABLE ") + QString::fromLatin1(linesTable));
        screen->reload();
        ASSERT_TRUE(settled(screen));
        EXPECT_TRUE(floating(FloatingMessage::Kind::Error).contains(QStringLiteral("Error loading data")));
        EXPECT_EQ(screen->rows().size(), 1u);
    }

    QStringList floating(FloatingMessage::Kind kind)
    {
        QStringList texts;
        for (auto* m : window().findChildren<FloatingMessage*>())
            if (m->kind() == kind) texts << m->text();
        return texts;
    }

    User clerk;
    RecordingPrinter printer;
    QStringList alerts;
    std::unique_ptr<AlertStack::PresenterScope> m_alerts;
};

}  // namespace korval::test
