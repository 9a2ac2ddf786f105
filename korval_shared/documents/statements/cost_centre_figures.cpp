/*
 * Sorts expense postings into cost centres and adds up the spending in whole cents. centreOf turns
 * a posting's own centre, note and accounts into a code; add takes such a code and collects the
 * amount under a key of that centre. The sums read two parallel vectors, centres and lines,
 * matched by index. money and percent turn results into printable text.
 */
#include "korval_shared/documents/statements/cost_centre_figures.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstdlib>

namespace korval {

namespace {

const QString kMarker = QStringLiteral("مركز التكلفة:");

// Compares the direct parent only: an account under "511" is not a child of "51". A null account
// or one without a parent number gives false, so centreOf can pass a journal line's null other
// side.
bool childOf(const Account* a, const char* parentNo)
{
    return a && a->parentNo && *a->parentNo == QLatin1String(parentNo);
}

}  // namespace

qint64 CostCentreFigures::actualCents(std::size_t centre) const
{
    qint64 sum = 0;
    // lines may be shorter than centres until add has resized it, so a centre without a row counts
    // as zero.
    if (centre < lines.size())
        for (const CostCentreLine& l : lines[centre]) sum += l.cents;
    return sum;
}

qint64 CostCentreFigures::totalBudgetCents() const
{
    qint64 sum = 0;
    for (const CostCentre& c : centres) sum += c.budgetCents;
    return sum;
}

qint64 CostCentreFigures::totalActualCents() const
{
    qint64 sum = 0;
    for (std::size_t i = 0; i < centres.size(); ++i) sum += actualCents(i);
    return sum;
}

bool CostCentreFigures::add(const QString& code, const QString& key, qint64 cents)
{
    for (std::size_t i = 0; i < centres.size(); ++i) {
        if (centres[i].code != code) continue;
        // Grown to the full number of centres, so that lines[i] exists whichever centre gets the
        // first amount.
        if (lines.size() < centres.size()) lines.resize(centres.size());
        for (CostCentreLine& l : lines[i])
            if (l.key == key) {
                l.cents += cents;
                return true;
            }
        lines[i].push_back({key, cents});
        return true;
    }
    return false;
}

const std::vector<CostCentre>& CostCentres::all()
{
    static const std::vector<CostCentre> centres{
        {QStringLiteral("CC001"), QStringLiteral("الإدارة العامة"), QStringLiteral("الإدارة"), 5000000},
        {QStringLiteral("CC002"), QStringLiteral("المبيعات والتسويق"), QStringLiteral("المبيعات"), 7500000},
        {QStringLiteral("CC003"), QStringLiteral("العمليات التشغيلية"), QStringLiteral("العمليات"), 6000000},
        {QStringLiteral("CC004"), QStringLiteral("تقنية المعلومات"), QStringLiteral("التقنية"), 4000000},
        {QStringLiteral("CC005"), QStringLiteral("الموارد البشرية"), QStringLiteral("الموارد البشرية"), 3500000},
        {QStringLiteral("CC006"), QStringLiteral("المالية والمحاسبة"), QStringLiteral("المالية"), 3000000},
    };
    return centres;
}

bool CostCentres::isCentre(const QString& code)
{
    for (const CostCentre& c : all())
        if (c.code == code) return true;
    return false;
}

QString CostCentres::centreOf(const QString& lineCentre, const QString& note, const Account& expense, const Account* other)
{
    if (isCentre(lineCentre)) return lineCentre;
    if (note.contains(kMarker)) {
        // The code is an ASCII word right after the marker; anything else names no centre.
        static const QRegularExpression code(kMarker + QStringLiteral("[ \\t\\r\\n\\f\\v]*([A-Za-z0-9_]+)"));
        const QRegularExpressionMatch m = code.match(note);
        const QString named = m.hasMatch() ? m.captured(1) : QString();
        // A wrong code does not fall through to the chart: "CC0011" is captured whole, fails the
        // test and gives an empty string.
        return isCentre(named) ? named : QString();
    }
    const auto either = [&](const char* parentNo) { return childOf(&expense, parentNo) || childOf(other, parentNo); };
    // Only the expense account's name is searched, even when it is the other account that sits
    // under "51". Wage words come first, so a name that also holds a technical word goes to CC005.
    if (either("51")) {
        const QString& name = expense.name;
        // Plurals too: a chart's "الرواتب والأجور" holds neither singular.
        static const QStringList wageWords{QStringLiteral("راتب"), QStringLiteral("رواتب"), QStringLiteral("أجر"),
                                           QStringLiteral("أجور")};
        for (const QString& word : wageWords)
            if (name.contains(word)) return QStringLiteral("CC005");
        if (name.contains(QStringLiteral("تقنية")) || name.contains(QStringLiteral("برمجة"))) return QStringLiteral("CC004");
        return QStringLiteral("CC001");
    }
    if (either("53")) return QStringLiteral("CC002");
    if (either("52")) return QStringLiteral("CC003");
    if (either("4")) return QStringLiteral("CC002");
    return QStringLiteral("CC001");
}

QString CostCentres::money(qint64 cents)
{
    const qint64 whole = std::llabs(cents);
    // The sign is written apart because whole units lose it below one: -5 gives "-0.05".
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(whole / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(whole % 100, 2, 10, QLatin1Char('0'));
}

QString CostCentres::percent(qint64 part, qint64 whole)
{
    if (whole <= 0) return QStringLiteral("0.0%");
    // Not capped at 100: 9000 of 6000 gives "150.0%".
    return QString::number(static_cast<double>(part) * 100.0 / static_cast<double>(whole), 'f', 1) + QLatin1Char('%');
}

}  // namespace korval
