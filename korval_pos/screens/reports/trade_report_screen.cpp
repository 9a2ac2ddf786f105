/*
 * Lets the user pick a period, a user and an account, and turns the matching sales or purchases
 * into a report file. The pickers' lists are read on the UI thread through loadLater, and a choice
 * is kept as a copy of the whole record. generateReport packs everything needed into a
 * TradeReportAsk and sends it to makeTradeReport on a worker thread; the answer returns through a
 * future watcher, which shows the preview or an error. The only state both threads share is the
 * m_gone flag, set by the destructor and polled by the worker.
 */
#include "korval_pos/screens/reports/trade_report_screen.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/reports_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/reports/trade_report_reader.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/reports/report_card.h"
#include "korval_pos/widgets/reports/report_filter_frame.h"
#include "korval_pos/widgets/reports/report_picker_field.h"
#include "korval_pos/widgets/sales/print_preview.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/log.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <stdexcept>

namespace korval {

namespace {

struct TradeReportColours {
    QColor accent;
    QColor user;
    QColor account;
};

TradeReportColours tradeReportColours(TradeReportScreen::Kind kind)
{
    // Sales gets three distinct colours; purchases uses its accent for the account picker as well.
    if (kind == TradeReportScreen::Kind::Sales) return {{0x2E, 0x7D, 0x32}, {0xEF, 0x6C, 0x00}, {0x7B, 0x1F, 0xA2}};
    return {{0x15, 0x65, 0xC0}, {0x00, 0x89, 0x7B}, {0x15, 0x65, 0xC0}};
}

// What a report needs from the UI thread, as values: the worker shares nothing with it.
struct TradeReportAsk {
    TradeReportScreen::Kind kind;
    // A path and not the reader itself: the worker opens its own reader on this file, leaving the
    // UI thread's reader alone.
    QString file;  // the shop's database
    User actor;
    Device shop;
    // The filter selects the documents, while start and end below are handed to the page writer as
    // the period.
    TradeReportFilter filter;
    DateTime start;
    DateTime end;
    QByteArray font;
    std::optional<Account> account;
    std::optional<User> user;
    // Shared ownership keeps the flag readable after the screen is deleted, and the const type
    // means the worker can read it but not set it.
    std::shared_ptr<const std::atomic_bool> gone;  // the screen that asked is closed
};

// What the worker brings back: a refusal, a failure (for the log), or the report's file
// and the figures it was written from.
struct TradeReportAnswer {
    // Looked at in this order: a refusal first, then a non-empty error, and with neither of them
    // the answer counts as a success.
    std::optional<Refusal> refusal;
    QString error;
    QString file;
    SalesUtils sales;
    PurchasesUtils purchases;
};

// A runtime_error so that the ordinary handler in makeTradeReport ends the work. Its text reaches
// nobody, because the watcher went with the screen.
struct TradeReportAbandoned : std::runtime_error {
    TradeReportAbandoned() : std::runtime_error("the report's screen was closed") {}
};

// The documents while the screen that asked for them is open: once it is closed the
// read stops at the next document, before the report's file is put in place.
template <class Listed>
TradeDocuments<Listed> whileAsked(TradeDocuments<Listed> documents, std::shared_ptr<const std::atomic_bool> gone)
{
    // The returned function leaves its captures unchanged, so it can be run more than once; the
    // report runs it twice.
    return [documents = std::move(documents), gone = std::move(gone)](const TradeDocumentSink<Listed>& each) {
        documents([&](const Listed& doc, const UnitFactors& factors) {
            if (*gone) throw TradeReportAbandoned();
            each(doc, factors);
        });
        // Catches a close after the last document, and also a period without documents, where the
        // check inside the loop does not run at all.
        if (*gone) throw TradeReportAbandoned();
    };
}

// The figures from one read of the documents, then the pages from another.
TradeReportAnswer makeTradeReport(const TradeReportAsk& ask)
{
    TradeReportAnswer answer;
    // Opening the database is inside the try as well, so a file that cannot be opened becomes an
    // error answer like a failed read.
    try {
        const DetachedTradeReportReader detached(ask.file);
        if (ask.kind == TradeReportScreen::Kind::Sales) {
            auto source = detached.reader().sales(ask.actor, ask.filter);
            // A refusal comes back as a value, not as an exception, and keeps its own text for the
            // user instead of the general failure message.
            if (!source) {
                answer.refusal = source.refusal();
                return answer;
            }
            const auto documents = whileAsked(*source, ask.gone);
            // This goes through the documents once for the totals; createSalesReport below goes
            // through them again for the pages, so the documents need not be held in memory
            // between the two.
            answer.sales.generateFrom(documents, ask.account, ask.user);
            detached.cutLog();
            answer.file = InvoiceA4::createSalesReport(ask.shop, ask.end, ask.font, answer.sales, ask.start, documents);
        } else {
            auto source = detached.reader().purchases(ask.actor, ask.filter);
            if (!source) {
                answer.refusal = source.refusal();
                return answer;
            }
            const auto documents = whileAsked(*source, ask.gone);
            answer.purchases.generateFrom(documents, ask.account, ask.user);
            detached.cutLog();
            answer.file = InvoiceA4::createPurchasesReport(ask.shop, ask.end, ask.font, answer.purchases, ask.start, documents);
        }
    } catch (const std::exception& e) {
        answer.error = QString::fromUtf8(e.what());
        // An empty error means success to the UI thread, so an exception without a text must still
        // leave something here.
        if (answer.error.isEmpty()) answer.error = QStringLiteral("failed");
    } catch (...) {
        // An exception that left the worker would be thrown again by the watcher's result() on the
        // UI thread; caught here, it is one more error answer.
        answer.error = QStringLiteral("unknown error");
    }
    return answer;
}

// A record without an id gets an empty one; the onChanged handlers apply the same rule when they
// look the record up again.
ReportPickerEntry tradeUserEntry(const User& user) { return {.id = user.id.value_or(QString()), .name = user.name}; }

ReportPickerEntry tradeAccountEntry(const Account& account)
{
    return {.id = account.id.value_or(QString()), .name = account.name, .tag = account.accountNo,
            .detail = DoubleActions::formatCurrency(account.balance)};
}

}  // namespace

// The card comes first because both pickers are its children, then the frame that takes the card.
// retranslate() uses all of them, so it runs after they are made, and the first loads come last.
TradeReportScreen::TradeReportScreen(AppContext& context, Kind kind, TradeReportReader& reader, PrintService& printing,
                                     QWidget* parent)
    : RoutePage(context, parent), m_kind(kind), m_reader(reader), m_printing(printing)
{
    const TradeReportColours colours = tradeReportColours(kind);
    const bool sales = kind == Kind::Sales;
    m_filtersCard = new ReportCard(QStringLiteral("⚲"), colours.accent);
    m_userPicker = new ReportPickerField(context.modals, QStringLiteral("☺"), colours.user,
                                         [this](const QString& search) { loadUsers(search); }, m_filtersCard);
    m_accountPicker = new ReportPickerField(context.modals, sales ? QStringLiteral("👪") : QStringLiteral("🏭"),
                                            colours.account, [this](const QString& search) { loadAccounts(search); },
                                            m_filtersCard);
    m_filtersCard->content()->addWidget(m_userPicker);
    m_filtersCard->content()->addWidget(m_accountPicker);
    // Clearing first means that an emptied picker, or an entry no longer in the list, leaves no
    // user filter. The copy keeps the choice intact when a later search replaces m_users.
    m_userPicker->onChanged = [this] {
        m_chosenUser.reset();
        if (const auto& entry = m_userPicker->chosen())
            for (const User& user : m_users)
                if (user.id.value_or(QString()) == entry->id) m_chosenUser = user;
    };
    m_accountPicker->onChanged = [this] {
        m_chosenAccount.reset();
        if (const auto& entry = m_accountPicker->chosen())
            for (const Account& account : m_accounts)
                if (account.id.value_or(QString()) == entry->id) m_chosenAccount = account;
    };

    ReportFilterFrame::Look look{.accent = colours.accent, .readyIcon = QStringLiteral("📊"), .dateTitle = {},
                                 .word = [sales] { return sales ? ReportsTexts::of().salesWord() : ReportsTexts::of().purchasesWord(); }};
    m_frame = new ReportFilterFrame(context.modals, std::move(look), m_filtersCard, this);
    // The frame hands over a callback to be run when the report is done; each way out of
    // generateReport has to call it, or the generate button would stay busy.
    m_frame->onGenerateLater = [this](std::function<void()> finished) { generateReport(std::move(finished)); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_frame);
    retranslate();
    loadAccounts(QString());
    loadUsers(QString());
}

// Does not wait for the worker: it finds the flag at its next check and stops by itself.
TradeReportScreen::~TradeReportScreen() { *m_gone = true; }

void TradeReportScreen::retranslate()
{
    const ReportsTexts& s = ReportsTexts::of();
    m_filtersCard->setTitle(s.reportFilters());
    m_userPicker->setTexts(s.user(), s.usersTitle(), s.searchHint(), s.noEntries());
    const QString accounts = m_kind == Kind::Sales ? s.customersTitle() : s.suppliersTitle();
    m_accountPicker->setTexts(accounts, accounts, s.searchHint(), s.noEntries());
    m_frame->retranslate();
}

void TradeReportScreen::loadLater(LatestQuestion& question, std::function<void()> read)
{
    // The ticket is drawn now, not when the timer fires. Searching "a" and then "ab" in one go
    // queues two loads; the first finds its ticket outdated and reads nothing, the second fills
    // the list.
    const LatestQuestion::Ticket ticket = question.ask();
    ++m_loadsStarted;
    ++m_pendingLoads;
    // With the screen as the timer's context, the call is dropped if the screen is deleted first.
    QTimer::singleShot(0, this, [this, ticket, read = std::move(read)] {
        // Counted down before the ticket check, so that outdated loads also bring the count back
        // to zero and isLoading() ends.
        --m_pendingLoads;
        if (!ticket.isCurrent()) return;
        try {
            read();
        } catch (const std::exception& e) {
            logLine(QStringLiteral("[reports] Loading a filter's list failed: ") + QString::fromUtf8(e.what()));
            FloatingMessage::show(this, ReportsTexts::of().errorLoading(), FloatingMessage::Kind::Error);
        }
    });
}

void TradeReportScreen::loadUsers(const QString& search)
{
    loadLater(m_userLoads, [this, search] {
        // The read comes before any change: if it throws, both m_users and the picker keep their
        // former entries, which must match for a choice to be found.
        m_users = m_reader.users(search);
        std::vector<ReportPickerEntry> entries;
        for (const User& user : m_users) entries.push_back(tradeUserEntry(user));
        m_userPicker->setEntries(std::move(entries));
    });
}

void TradeReportScreen::loadAccounts(const QString& search)
{
    loadLater(m_accountLoads, [this, search] {
        // Looked up when the load runs, not when it was asked for. Without a parent account the
        // reader is given no account number.
        const std::optional<Account> parent = m_kind == Kind::Sales ? app().customers() : app().suppliers();
        m_accounts = m_reader.childAccounts(parent ? std::optional<QString>(parent->accountNo) : std::nullopt, search);
        std::vector<ReportPickerEntry> entries;
        for (const Account& account : m_accounts) entries.push_back(tradeAccountEntry(account));
        m_accountPicker->setEntries(std::move(entries));
    });
}

void TradeReportScreen::generateReport(std::function<void()> finished)
{
    const ReportsTexts& s = ReportsTexts::of();
    std::optional<TradeReportAsk> ask;
    // Runs on the UI thread, where the signed-in user and the shop may be read; the worker gets
    // copies.
    try {
        const std::optional<User>& actor = app().user();
        const std::optional<Device>& shop = app().device();
        if (!actor) throw std::runtime_error("nobody is signed in");
        if (!shop) throw std::runtime_error("no shop record");
        // Needs both days set in the frame, since neither is checked here.
        const QDate first = *m_frame->startDay();
        const QDate last = *m_frame->endDay();
        // For 1 to 31 March, start is 1 March at midnight and end is 31 March at 23:59:59, so the
        // last day is covered whole. A filter left unchosen is passed as nullopt.
        ask = TradeReportAsk{
            .kind = m_kind,
            .file = m_reader.filePath(),
            .actor = *actor,
            .shop = *shop,
            .filter = {.range = LedgerRange::days(first, last),
                       .userId = m_chosenUser ? m_chosenUser->id : std::nullopt,
                       .accountId = m_chosenAccount ? m_chosenAccount->id : std::nullopt},
            .start = *DateTime::local(first.year(), first.month(), first.day()),
            .end = *DateTime::local(last.year(), last.month(), last.day(), 23, 59, 59),
            .font = pdf::bundledFont(pdf::BundledFont::Regular),
            .account = m_chosenAccount,
            .user = m_chosenUser,
            .gone = m_gone,
        };
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[reports] Generating a report failed: ") + QString::fromUtf8(e.what()));
        FloatingMessage::show(this, s.errorGenerating(), FloatingMessage::Kind::Error);
        finished();
        return;
    }
    // The watcher goes with the screen: a report that ends after it is shown nowhere.
    auto* watcher = new QFutureWatcher<TradeReportAnswer>(this);
    // Connected before setFuture, so that even a report that ends at once is noticed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, finished = std::move(finished)] {
        // The watcher is still sending this signal, so it may only be deleted once control is back
        // in the event loop.
        watcher->deleteLater();
        TradeReportAnswer answer = watcher->result();
        if (answer.refusal) {
            FloatingMessage::show(this, refusalText(*answer.refusal), FloatingMessage::Kind::Error);
        } else if (!answer.error.isEmpty()) {
            logLine(QStringLiteral("[reports] Generating a report failed: ") + answer.error);
            FloatingMessage::show(this, ReportsTexts::of().errorGenerating(), FloatingMessage::Kind::Error);
        } else {
            // Only a success replaces the figures and the last report; after a refusal or a
            // failure the previous ones stay.
            if (m_kind == Kind::Sales) m_sales = std::move(answer.sales);
            else m_purchases = std::move(answer.purchases);
            m_lastReport = answer.file;
            openPrintPreview(context().modals, app(), m_printing, answer.file);
        }
        finished();
    });
    // The lambda owns the ask and captures no pointer to the screen, so the screen may be deleted
    // while it runs.
    watcher->setFuture(QtConcurrent::run([ask = std::move(*ask)] { return makeTradeReport(ask); }));
}

}  // namespace korval
