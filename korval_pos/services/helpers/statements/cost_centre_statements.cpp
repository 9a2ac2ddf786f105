/*
 * Adds up expense postings by cost centre over a ledger range and hands the sums to the document
 * builder. The chart supplies the ids of the expense accounts, the reader returns their postings,
 * and CostCentres::centreOf picks the centre of each one.
 */
#include "korval_pos/services/helpers/statements/cost_centre_statements.h"

#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_shared/documents/statements/cost_centre_documents.h"
#include "korval_shared/utils/date_time.h"

#include <QHash>

namespace korval {

namespace {

// The printed day of a stored ISO bound; the exclusive end prints as the day before it.
QString dayOf(const QString& iso, bool exclusiveEnd)
{
    const auto at = DateTime::parse(iso);
    if (!at) return {};
    // An end at midnight opening 1 February steps back a millisecond and prints as 31 January.
    const DateTime shown = exclusiveEnd ? at->addMs(-1) : *at;
    return shown.date().toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

CostCentreFigures CostCentreStatements::figures(const CostCentreInputs& inputs, const LedgerRange& range)
{
    CostCentreFigures out;
    out.centres = CostCentres::all();
    out.lines.resize(out.centres.size());
    out.firstDay = dayOf(range.from, false);
    // An open end prints today; the present moment is no exclusive bound, so nothing is taken off
    // it.
    out.lastDay = dayOf(range.to.isEmpty() ? DateTime::now().toLocal().toIso() : range.to, !range.to.isEmpty());

    QHash<QString, const Account*> byId;
    QStringList expenses;
    for (const Account& a : inputs.ledger.accounts()) {
        if (!a.id) continue;
        byId.insert(*a.id, &a);
        if (a.subType == QLatin1String("profits_and_losses") && a.type == QLatin1String("debtor")) expenses << *a.id;
    }
    // Without expense accounts the centres are still returned, with no amounts added.
    if (expenses.isEmpty()) return out;
    for (const LedgerPosting& p : inputs.reader.postings(expenses, range)) {
        const Account* expense = byId.value(p.accountId);
        if (!expense) continue;
        const Account* other = p.otherAccountId.isEmpty() ? nullptr : byId.value(p.otherAccountId);
        const QString code = CostCentres::centreOf(p.costCenter, p.note, *expense, other);
        // A posting that gets no centre is left out of the sums.
        if (!code.isEmpty()) out.add(code, expense->name, p.debitCents - p.creditCents);
    }
    return out;
}

QByteArray CostCentreStatements::build(const CostCentreInputs& inputs, const LedgerRange& range, const QString& reportType)
{
    return CostCentreDocuments::build(figures(inputs, range), reportType, inputs.font);
}

}  // namespace korval
