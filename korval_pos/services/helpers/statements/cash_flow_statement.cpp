#include "korval_pos/services/helpers/statements/cash_flow_statement.h"

#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/statements/chart_figures.h"
#include "korval_pos/services/helpers/statements/statement_range.h"

#include <QSet>

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korval {

namespace {

qint64 cashIn(const QHash<QString, AccountMovement>& movements)
{
    qint64 sum = 0;
    for (const AccountMovement& m : movements) sum += m.debitCents - m.creditCents;
    return sum;
}

// The day of a stored "yyyy-MM-dd..." text, read by hand: Qt's format parser costs
// more than the rest of a document's reading.
QDate dayOf(std::string_view text)
{
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return {};
    int parts[3] = {0, 0, 0};
    const std::pair<int, int> spans[] = {{0, 4}, {5, 2}, {8, 2}};
    for (int k = 0; k < 3; ++k)
        for (int i = spans[k].first; i < spans[k].first + spans[k].second; ++i) {
            if (text[std::size_t(i)] < '0' || text[std::size_t(i)] > '9') return {};
            parts[k] = parts[k] * 10 + (text[std::size_t(i)] - '0');
        }
    return QDate(parts[0], parts[1], parts[2]);
}

}  // namespace

CashFlowContent CashFlowStatement::read(const LedgerRange& range) const
{
    const ChartFigures chart(m_ledger.accounts(), {});
    QSet<QString> cash;
    QStringList cashIds;
    for (const char* group : {"121", "122"})
        for (const Account* a : chart.subtree(QString::fromLatin1(group)))
            if (a->id && !cash.contains(*a->id)) {
                cash.insert(*a->id);
                cashIds << *a->id;
            }

    CashFlowContent c;
    c.period = periodOf(range);
    if (cashIds.isEmpty()) return c;
    // An open start has nothing before it.
    c.beginningCash = range.from.isEmpty() ? 0 : cashIn(m_reader.movements(cashIds, range.before()));
    c.endingCash = cashIn(m_reader.movements(cashIds, range.through()));

    // What each account of the chart is to the statement, found by the id as stored.
    struct Side {
        bool cash = false;
        const Account* account = nullptr;
    };
    std::unordered_map<std::string, Side> sides;
    sides.reserve(std::size_t(m_ledger.accounts().size()));
    for (const Account& a : chart.accounts())
        if (a.id) sides.try_emplace(a.id->toStdString(), Side{cash.contains(*a.id), &a});
    const auto sideOf = [&](const std::string& id) {
        const auto it = sides.find(id);
        return it == sides.end() ? Side{} : it->second;
    };

    std::vector<std::pair<const DocumentMoves::Move*, qint64>> counterparts;  // reused for each document
    m_reader.eachDocumentTouching(cashIds, range, [&](const DocumentMoves& doc) {
        qint64 net = 0;
        for (const DocumentMoves::Move& m : doc.moves)
            if (sideOf(m.accountId).cash) net += m.cents;
        // A document that moves no cash on balance (a transfer between cash accounts) is
        // left out.
        if (net == 0) return;
        const QDate date = dayOf(doc.date);
        // The cash went to (or came from) each account on the other side of it: a
        // payment split between two expenses is two items. What other lines on the
        // cash's own side take back (a discount given on a sale) is netted into the
        // largest item, so that the document's items add up to its cash.
        counterparts.clear();
        qint64 allotted = 0;
        std::size_t largest = 0;
        for (const DocumentMoves::Move& m : doc.moves) {
            if (sideOf(m.accountId).cash || m.cents == 0 || (m.cents > 0) == (net > 0)) continue;
            if (!counterparts.empty() && std::llabs(m.cents) > std::llabs(counterparts[largest].second))
                largest = counterparts.size();
            counterparts.emplace_back(&m, -m.cents);
            allotted -= m.cents;
        }
        // Cash lines alone (an unbalanced document) still count, unnamed.
        if (counterparts.empty()) {
            c.items.push_back({date, QString(), net, CashActivity::Operating});
            return;
        }
        counterparts[largest].second += net - allotted;
        for (const auto& [move, cents] : counterparts) {
            if (cents == 0) continue;
            const Account* other = sideOf(move->accountId).account;
            c.items.push_back({date, other ? other->name : QString(), cents,
                               other ? CashFlowDocument::activityOf(*other) : CashActivity::Operating});
        }
    });
    return c;
}

QByteArray CashFlowStatement::build(const LedgerRange& range, const QString& reportType, const QByteArray& font) const
{
    return CashFlowDocument::pdf(read(range), reportType, font);
}

}  // namespace korval
