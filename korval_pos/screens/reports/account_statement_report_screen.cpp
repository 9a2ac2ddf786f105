/*
 * Lets the user pick an account and a period, then reads that account's ledger and previews the
 * result as an A4 statement. loadAccounts() fills m_accounts and the picker; the picker's
 * onChanged copies the matching choice into m_chosen, which showDetails() displays and the frame's
 * filtersReady tests. When the frame calls onGenerate, generateReport() has the reader fill
 * m_statement, writes the document from it and opens the preview. m_chosen is a copy, so replacing
 * m_accounts does not invalidate it.
 */
#include "korval_pos/screens/reports/account_statement_report_screen.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/reports_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/currency_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/reports/report_card.h"
#include "korval_pos/widgets/reports/report_filter_frame.h"
#include "korval_pos/widgets/reports/report_picker_field.h"
#include "korval_pos/widgets/sales/print_preview.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace korval {

namespace {

const QColor kStatementBlue{0x15, 0x65, 0xC0};
const QColor kStatementGreen{0x2E, 0x7D, 0x32};
const QColor kStatementRed{0xC6, 0x28, 0x28};
const QColor kStatementGrey{0x75, 0x75, 0x75};

// A side that is neither debit nor credit falls through to grey, and statementSideWord() gives it
// no word; both must handle the same cases so that a badge's colour and word agree.
QColor statementSideColour(BalanceSide side)
{
    return side == BalanceSide::Debit ? kStatementRed : side == BalanceSide::Credit ? kStatementGreen : kStatementGrey;
}

QString statementSideWord(BalanceSide side)
{
    const ReportsTexts& s = ReportsTexts::of();
    return side == BalanceSide::Debit ? s.badgeDebit() : side == BalanceSide::Credit ? s.badgeCredit() : QString();
}

ReportPickerEntry statementEntry(const StatementAccountChoice& choice)
{
    // An account without an id gets an empty one, the same fallback onChanged uses to find the
    // choice again. Cents become units by division: 12345 gives 123.45 before formatting.
    return {.id = choice.account.id.value_or(QString()), .name = choice.account.name, .tag = choice.account.accountNo,
            .detail = DoubleActions::formatCurrency(choice.figureCents / 100.0), .badge = statementSideWord(choice.side()),
            .badgeColour = statementSideColour(choice.side())};
}

}  // namespace

AccountStatementReportScreen::AccountStatementReportScreen(AppContext& context, AccountStatementReader& reader,
                                                           PrintService& printing, QWidget* parent)
    : RoutePage(context, parent), m_reader(reader), m_printing(printing)
{
    auto* cards = new QWidget();
    auto* cardsColumn = new QVBoxLayout(cards);
    cardsColumn->setContentsMargins(0, 0, 0, 0);
    cardsColumn->setSpacing(20);
    m_selectionCard = new ReportCard(QStringLiteral("🔍"), kStatementBlue, cards);
    m_picker = new ReportPickerField(context.modals, QStringLiteral("◉"), kStatementBlue,
                                     [this](const QString& search) { loadAccounts(search); }, m_selectionCard);
    m_selectionCard->content()->addWidget(m_picker);
    // The picker yields an entry, so the full choice is looked up by id in m_accounts. Resetting
    // first means that a cleared picker, or an id not in the list, leaves nothing chosen. The
    // callback uses m_frame, which is assigned further down, so nothing may trigger it before
    // then.
    m_picker->onChanged = [this] {
        m_chosen.reset();
        if (const auto& entry = m_picker->chosen())
            for (const StatementAccountChoice& choice : m_accounts)
                if (choice.account.id.value_or(QString()) == entry->id) m_chosen = choice;
        showDetails();
        m_frame->refresh();
    };

    m_details = new QWidget(cards);
    m_details->setObjectName(QStringLiteral("statementDetails"));
    m_details->setAttribute(Qt::WA_StyledBackground);
    m_details->setStyleSheet(QStringLiteral("#statementDetails { background: #E8F5E9; border: 1px solid #A5D6A7; border-radius: 16px; }"));
    auto* detailsColumn = new QVBoxLayout(m_details);
    detailsColumn->setContentsMargins(20, 16, 20, 16);
    auto* head = new QHBoxLayout();
    auto* icon = new QLabel(QStringLiteral("◉"), m_details);
    icon->setStyleSheet(QStringLiteral("font-size: 28px; color: #2E7D32;"));
    auto* names = new QVBoxLayout();
    m_detailsName = new QLabel(m_details);
    m_detailsName->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #1B5E20;"));
    m_detailsNumber = new QLabel(m_details);
    m_detailsNumber->setStyleSheet(QStringLiteral("font-size: 12px; color: #33691E;"));
    names->addWidget(m_detailsName);
    names->addWidget(m_detailsNumber);
    m_detailsBalance = new QLabel(m_details);
    m_detailsBalance->setObjectName(QStringLiteral("statementBalance"));
    head->addWidget(icon);
    head->addLayout(names, 1);
    head->addWidget(m_detailsBalance);
    head->addWidget(new CurrencyText(kStatementRed, 14, QFont::Bold, m_details));
    detailsColumn->addLayout(head);
    m_detailsContacts = new QLabel(m_details);
    m_detailsContacts->setStyleSheet(QStringLiteral("font-size: 13px; color: #37474F;"));
    detailsColumn->addWidget(m_detailsContacts);
    m_details->hide();
    cardsColumn->addWidget(m_selectionCard);
    cardsColumn->addWidget(m_details);

    ReportFilterFrame::Look look{.accent = kStatementBlue, .readyIcon = QStringLiteral("💰"),
                                 .dateTitle = [] { return ReportsTexts::of().reportDates(); },
                                 .word = [] { return ReportsTexts::of().statementWord(); }};
    m_frame = new ReportFilterFrame(context.modals, std::move(look), cards, this);
    m_frame->filtersReady = [this] { return m_chosen.has_value(); };
    m_frame->notReadyText = [this] {
        return m_chosen ? ReportsTexts::of().completeConfiguration() : ReportsTexts::of().selectAccountFirst();
    };
    m_frame->onGenerate = [this] { generateReport(); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_frame);
    // Needs m_frame, so it follows the frame's construction. The accounts are asked for last and
    // arrive on a later turn of the event loop, so the badge starts empty.
    retranslate();
    loadAccounts(QString());
}

void AccountStatementReportScreen::retranslate()
{
    const ReportsTexts& s = ReportsTexts::of();
    m_selectionCard->setTitle(s.accountSelection());
    m_selectionCard->setBadge(m_accounts.empty() ? QString() : s.accountsCountFormat().arg(m_accounts.size()));
    m_picker->setTexts(s.statementWord(), s.statementWord(), s.searchHint(), s.noEntries());
    showDetails();
    m_frame->retranslate();
}

// Defers the read with a zero timer, so that a burst of searches costs one read: of three calls
// made before the event loop turns, the first two find their tickets outdated and return, and the
// third reads. Passing `this` as the timer's context drops the callback if the screen is destroyed
// first.
void AccountStatementReportScreen::loadAccounts(const QString& search)
{
    const LatestQuestion::Ticket ticket = m_loads.ask();
    ++m_loadsStarted;
    ++m_pendingLoads;
    QTimer::singleShot(0, this, [this, ticket, search] {
        // Counted down ahead of the ticket check, so an outdated request also ends its share of
        // isLoading().
        --m_pendingLoads;
        if (!ticket.isCurrent()) return;
        try {
            m_accounts = m_reader.accounts(search);
        } catch (const std::exception& e) {
            // When accounts() throws, the assignment has not happened, so m_accounts, the picker
            // and the badge all keep the previous list.
            logLine(QStringLiteral("[reports] Loading the accounts failed: ") + QString::fromUtf8(e.what()));
            FloatingMessage::show(this, ReportsTexts::of().errorLoading(), FloatingMessage::Kind::Error);
            return;
        }
        std::vector<ReportPickerEntry> entries;
        for (const StatementAccountChoice& choice : m_accounts) entries.push_back(statementEntry(choice));
        m_picker->setEntries(std::move(entries));
        const ReportsTexts& s = ReportsTexts::of();
        m_selectionCard->setBadge(m_accounts.empty() ? QString() : s.accountsCountFormat().arg(m_accounts.size()));
    });
}

void AccountStatementReportScreen::showDetails()
{
    m_details->setVisible(m_chosen.has_value());
    if (!m_chosen) return;
    const ReportsTexts& s = ReportsTexts::of();
    const Account& account = m_chosen->account;
    m_detailsName->setText(isolated(account.name));
    // AlignAbsolute stops Qt from mirroring the flag in a right-to-left layout; without it the
    // AlignRight picked for that case would be turned back into left.
    m_detailsName->setAlignment((layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                                Qt::AlignVCenter);
    m_detailsNumber->setText(s.accountNo() + QStringLiteral(": ") + isolated(account.accountNo));
    const BalanceSide side = m_chosen->side();
    m_detailsBalance->setText(isolated(DoubleActions::formatCurrency(m_chosen->figureCents / 100.0)));
    m_detailsBalance->setStyleSheet(QStringLiteral("background: %1; color: white; font-weight: bold; font-size: 12px;"
                                                   " border-radius: 10px; padding: 4px 10px;")
                                        .arg(statementSideColour(side).name()));
    // A missing or empty number adds no part, so a phone alone gets no separator, and with neither
    // number the row is hidden.
    QStringList contacts;
    if (account.phone && !account.phone->isEmpty()) contacts << QStringLiteral("☎ ") + s.phoneFormat().arg(isolated(*account.phone));
    if (account.taxNo && !account.taxNo->isEmpty()) contacts << QStringLiteral("🗎 ") + s.taxNoFormat().arg(isolated(*account.taxNo));
    m_detailsContacts->setText(contacts.join(QStringLiteral("    ")));
    m_detailsContacts->setVisible(!contacts.isEmpty());
}

// A refusal by the reader comes back as a value and is shown in its own words; an exception,
// including the ones thrown here for a missing user or shop, is logged and shown as a general
// error. Both return before m_lastReport is set, so it keeps the path of the last statement made.
void AccountStatementReportScreen::generateReport()
{
    QString file;
    try {
        const std::optional<User>& actor = app().user();
        const std::optional<Device>& shop = app().device();
        if (!actor) throw std::runtime_error("nobody is signed in");
        if (!shop) throw std::runtime_error("no shop record");
        if (!m_chosen) return;
        // Both days are dereferenced unchecked: the frame must have a start and an end by the time
        // it calls onGenerate.
        const QDate first = *m_frame->startDay();
        const QDate last = *m_frame->endDay();
        const Outcome<Done> read = m_reader.read(*actor, m_chosen->account, LedgerRange::days(first, last), m_statement);
        if (!read) {
            FloatingMessage::show(this, refusalText(read.refusal()), FloatingMessage::Kind::Error);
            return;
        }
        // The end of the period comes before its start in the arguments. The last day counts to
        // its final second: for 1 to 31 March the end is 31 March 23:59:59.
        file = InvoiceA4::createAccountStatement(*shop, *DateTime::local(last.year(), last.month(), last.day(), 23, 59, 59),
                                                 pdf::bundledFont(pdf::BundledFont::Regular),
                                                 *DateTime::local(first.year(), first.month(), first.day()), m_statement,
                                                 actor->name);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[reports] Generating an account statement failed: ") + QString::fromUtf8(e.what()));
        FloatingMessage::show(this, ReportsTexts::of().errorGenerating(), FloatingMessage::Kind::Error);
        return;
    }
    m_lastReport = file;
    openPrintPreview(context().modals, app(), m_printing, file);
}

}  // namespace korval
