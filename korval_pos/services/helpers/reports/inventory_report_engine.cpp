/*
 * Turns items and a period's trade into a report in two stages: a tally sums each line into
 * running figures by item and unit, then a calculation derives prices, cost, margin, stock days,
 * ratings, lists and alerts from them. Movements held in memory are first grouped by document,
 * because the tally takes a document's header and then its lines, and its average prices depend on
 * that order. Running figures sit at the index of their item, so tally and report need the same
 * items in the same order. Category summaries build on the finished item reports, and the health
 * score on those reports and the totals.
 */
#include "korval_pos/services/helpers/reports/inventory_report_engine.h"

#include "korval_shared/utils/extensions.h"

#include "korval_shared/utils/json.h"
#include "korval_shared/utils/line_money.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace korval {

namespace {

constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;

// The match is exact and case-sensitive. A type outside these four drops the whole document, both
// its total and its lines.
bool countedSale(std::string_view type)
{
    // Returns and notes correct a sale already counted: they are left out whole.
    return type == "Cash" || type == "E-Payment" || type == "Dual" || type == "Delayed";
}

QString bilingual(const QString& name, const QString& nameEn)
{
    return nameEn.isEmpty() ? name : name + QStringLiteral(" / ") + nameEn;
}

// How many primary units one of this unit holds. A zero or negative quantity counts as 1, so the
// divisions by this factor in the report never divide by zero.
double factorOf(const ItemUnit& unit) { return unit.qty > 0 ? unit.qty : 1; }

// The running figures of one unit on one side (sales or purchases). Each document's
// lines come together, so a document's average price is settled when the next begins.
struct UnitSide {
    double qty = 0;
    double value = 0;
    double tax = 0;
    int documents = 0;
    // Document numbers start at 0, so -1 matches none and the first line opens a new document.
    int lastDocument = -1;
    double docQty = 0;
    double docValue = 0;
    double maxAverage = 0;
    double minAverage = 0;  // 0: none above 0 yet

    // Adds one line to the totals and to the open document. If document 4 has lines of 2 at 10 and
    // 1 at 13, docQty is 3 and docValue 33; the first line of document 5 then settles an average
    // of 11. Lines of one document must arrive together: if it came back after another, it would
    // be counted twice and averaged in parts.
    void add(int document, double q, double v, double t)
    {
        if (document != lastDocument) {
            settle();
            lastDocument = document;
            ++documents;
        }
        qty += q;
        value += v;
        tax += t;
        docQty += q;
        docValue += v;
    }
    // Closes the open document and folds its average into the highest and lowest. A document whose
    // quantity nets to zero or below, such as a purchase return, sets no average. The open figures
    // are cleared, so settling again with no new line changes nothing.
    void settle()
    {
        if (docQty > 0) {
            const double average = docValue / docQty;
            if (average > 0) {
                maxAverage = std::max(maxAverage, average);
                // A plain minimum would stay at the starting 0, so the first average above 0 is
                // taken as it is.
                minAverage = minAverage > 0 ? std::min(minAverage, average) : average;
            }
        }
        docQty = docValue = 0;
    }
};

// Counts documents for the item as a whole, apart from its units. A document selling the item by
// the box and by the piece is one document here but one in each of the two units, so the units'
// counts can't be summed instead.
struct ItemSide {
    int documents = 0;
    int lastDocument = -1;
    std::vector<UnitSide> units;  // in the item's unit order

    void touch(int document)
    {
        if (document == lastDocument) return;
        lastDocument = document;
        ++documents;
    }
};

// The cost sums are kept beside the units because a purchase line whose unit is not among the
// item's still enters the cost, though it has no UnitSide to go to.
struct ItemRunning {
    ItemSide sales;
    ItemSide purchases;
    double costValue = 0;  // Σ quantity × price over the purchase lines
    double costQty = 0;    // Σ quantity × factor
};

// The early return for an empty id matters: units without an id compare as empty text and would
// otherwise match it.
int unitIndex(const Item& item, const QString& unitId)
{
    if (unitId.isEmpty()) return -1;
    for (int u = 0; u < int(item.units.size()); ++u)
        if (item.units[std::size_t(u)].id.value_or(QString()) == unitId) return u;
    return -1;
}

// Finds the item a line belongs to: by id, else (a line without one) by name; and the
// line's unit among that item's.
class LineOwners {
public:
    explicit LineOwners(const std::vector<Item>& items) : m_items(items)
    {
        // Inserting into a QHash replaces the value of a key already there, so each insert below
        // is guarded by a check; that is what makes the first item win for a repeated id, name or
        // unit id.
        m_byId.reserve(qsizetype(items.size()));
        for (int i = 0; i < int(items.size()); ++i) {
            const Item& item = items[std::size_t(i)];
            if (item.id && !item.id->isEmpty() && !m_byId.contains(*item.id)) m_byId.insert(*item.id, i);
            if (!item.name.isEmpty() && !m_byName.contains(item.name)) m_byName.insert(item.name, i);
            if (item.nameEn && !item.nameEn->isEmpty() && !m_byName.contains(*item.nameEn))
                m_byName.insert(*item.nameEn, i);
            for (int u = 0; u < int(item.units.size()); ++u) {
                const std::optional<QString>& id = item.units[std::size_t(u)].id;
                if (id && !id->isEmpty() && !m_unitHome.contains(*id)) m_unitHome.insert(*id, {i, u});
            }
        }
    }
    // A line that has an item id is placed by that id alone: an unknown id gives -1 and the names
    // are not tried. Without an id both names are looked up and the earlier item wins, so a name
    // found at item 4 and an English name found at item 2 give 2.
    int of(const QString& itemId, const QString& name, const QString& nameEn) const
    {
        if (!itemId.isEmpty()) return m_byId.value(itemId, -1);
        int best = -1;
        if (!name.isEmpty()) best = m_byName.value(name, -1);
        if (!nameEn.isEmpty()) {
            const int byEn = m_byName.value(nameEn, -1);
            if (byEn >= 0 && (best < 0 || byEn < best)) best = byEn;
        }
        return best;
    }
    // The index of the unit among the owner's units, -1 if it is none of them.
    int unitOf(int owner, const QString& unitId) const
    {
        if (owner < 0 || unitId.isEmpty()) return -1;
        // One lookup settles the usual case. If items 0 and 3 both have unit "u1", the map holds
        // only item 0's place; a line of item 3 then misses the owner check and goes on to the
        // search of item 3's own units.
        const auto [item, unit] = m_unitHome.value(unitId, {-1, -1});
        // A unit id the owner shares with an earlier item is searched among its own.
        if (item == owner) return unit;
        if (item < 0) return -1;  // no item has it
        return unitIndex(m_items[std::size_t(owner)], unitId);
    }

private:
    const std::vector<Item>& m_items;
    QHash<QString, int> m_byId;
    QHash<QString, std::pair<int, int>> m_unitHome;  // by unit id: its first item and its place there
    QHash<QString, int> m_byName;                    // Arabic and English names alike, first item wins
};

// The unit whose id the item names as its own, else its first unit. Null means only that the item
// has no units, and the report then falls back to the word "Unit".
const ItemUnit* primaryUnitOf(const Item& item)
{
    if (item.units.empty()) return nullptr;
    for (const ItemUnit& u : item.units)
        if (u.id && *u.id == item.unit) return &u;
    return &item.units.front();
}

// The rows must run from the highest bound down, because the first one reached decides. With {2,
// 40}, {1, 30}, {0.5, 20}, a value of 1.5 fails the first row and earns 30. A value below the last
// bound earns 0.
int firstRowPoints(double value, std::initializer_list<std::pair<double, int>> atLeast)
{
    for (const auto& [bound, points] : atLeast)
        if (value >= bound) return points;
    return 0;
}

// Filters, sorts and then cuts to kListSize, in that order, so the cut drops the lowest ranked.
// The stable sort leaves equal items in the order they were given, which keeps the lists the same
// from run to run.
template <class Pred, class Less>
std::vector<InventoryItemRef> ranked(const std::vector<InventoryItemRef>& items, Pred keep, Less before)
{
    std::vector<InventoryItemRef> out;
    for (const InventoryItemRef& r : items)
        if (keep(*r)) out.push_back(r);
    std::stable_sort(out.begin(), out.end(), [&](const InventoryItemRef& a, const InventoryItemRef& b) { return before(*a, *b); });
    if (out.size() > InventoryReportEngine::kListSize) out.resize(InventoryReportEngine::kListSize);
    return out;
}

}  // namespace

// Adding a day less one microsecond before the division rounds up: 36 hours give 2 and exactly 24
// hours give 1. An empty or reversed span gives 1, so the report can divide by the result.
int InventoryReportEngine::periodDays(const DateTime& start, const DateTime& endExclusive)
{
    const std::int64_t span = endExclusive.microsSinceEpoch() - start.microsSinceEpoch();
    if (span <= 0) return 1;
    return int(std::max<std::int64_t>(1, (span + kMicrosPerDay - 1) / kMicrosPerDay));
}

// Adds up to 40 points for turnover, 35 for margin and 25 for stock days. Turnover 1.2, margin 25
// and 40 stock days earn 30 + 21 + 20 = 71, which is "Good". A margin of exactly 0 still earns 7
// while a loss earns none, and kNoSales lies beyond the last stock-day step.
QString InventoryReportEngine::itemRating(double turnover, double margin, double stockDays)
{
    int points = firstRowPoints(turnover, {{2, 40}, {1, 30}, {0.5, 20}, {0.1, 10}});
    points += firstRowPoints(margin, {{50, 35}, {30, 28}, {20, 21}, {10, 14}, {0, 7}});
    if (stockDays <= 30) points += 25;
    else if (stockDays <= 60) points += 20;
    else if (stockDays <= 90) points += 15;
    else if (stockDays <= 180) points += 10;
    else if (stockDays <= 365) points += 5;
    if (points >= 85) return QStringLiteral("Excellent");
    if (points >= 70) return QStringLiteral("Good");
    if (points >= 50) return QStringLiteral("Average");
    if (points >= 30) return QStringLiteral("Poor");
    return QStringLiteral("Critical");
}

// The turnover, margin and quantity tests are independent, so several pieces of advice can appear
// together; only overstocked and low stock exclude each other. The satisfactory line appears only
// when none of them applied, so the list is never empty.
QStringList InventoryReportEngine::itemRecommendations(double turnover, double margin, double stockDays, double currentQty)
{
    QStringList out;
    if (turnover < 0.1) out << QStringLiteral("Low turnover rate - Consider promotional activities");
    if (margin < 10) out << QStringLiteral("Low profit margin - Review pricing strategy");
    if (stockDays > 180) out << QStringLiteral("Overstocked - Reduce inventory levels");
    else if (stockDays < 7) out << QStringLiteral("Low stock - Consider reordering");
    if (currentQty == 0) out << QStringLiteral("Out of stock - Immediate reorder required");
    if (out.isEmpty()) out << QStringLiteral("Performance is satisfactory");
    return out;
}

// Up to 35 points each for turnover and margin and 30 for the share of sales. Turnover 1.2, margin
// 22 and share 12 earn 25 + 25 + 20 = 70, which is "Strong".
QString InventoryReportEngine::categoryRating(double turnover, double margin, double share)
{
    const int points = firstRowPoints(turnover, {{1.5, 35}, {1, 25}, {0.5, 15}}) +
                       firstRowPoints(margin, {{30, 35}, {20, 25}, {10, 15}}) +
                       firstRowPoints(share, {{20, 30}, {10, 20}, {5, 10}});
    if (points >= 80) return QStringLiteral("Leading");
    if (points >= 60) return QStringLiteral("Strong");
    if (points >= 40) return QStringLiteral("Moderate");
    if (points >= 20) return QStringLiteral("Weak");
    return QStringLiteral("Critical");
}

// Weighs four scores into one, the weights adding up to 1. Turnover 0.8, margin 30, half the items
// balanced and 3 categories score 40, 60, 50 and 30, so the overall is 12 + 18 + 12.5 + 4.5 = 47,
// "Poor". The totals must already hold the turnover and margin.
InventoryHealthScore InventoryReportEngine::healthScore(const std::vector<InventoryItemRef>& items, const InventoryTotals& totals)
{
    InventoryHealthScore h;
    h.turnoverScore = std::min(totals.overallTurnoverRate * 50, 100.0);
    h.marginScore = std::min(totals.totalGrossMargin * 2, 100.0);
    // With no items the stock and diversification scores are not set here, which also avoids a
    // division by zero.
    if (!items.empty()) {
        int balanced = 0;
        QSet<QString> categories;
        for (const InventoryItemRef& r : items) {
            if (r->stockDays >= 7 && r->stockDays <= 180 && r->currentQty > 0) ++balanced;
            categories.insert(r->categoryId);
        }
        h.stockLevelScore = double(balanced) / double(items.size()) * 100;
        // Ten points a category, full at ten. Items without a category share the id "unknown" and
        // so count as one category together.
        h.diversificationScore = std::min<qsizetype>(categories.size(), 10) * 10.0;
    }
    h.overallScore = 0.30 * h.turnoverScore + 0.30 * h.marginScore + 0.25 * h.stockLevelScore + 0.15 * h.diversificationScore;
    h.healthRating = h.overallScore >= 85   ? QStringLiteral("Excellent")
                     : h.overallScore >= 70 ? QStringLiteral("Good")
                     : h.overallScore >= 55 ? QStringLiteral("Fair")
                     : h.overallScore >= 40 ? QStringLiteral("Poor")
                                            : QStringLiteral("Critical");
    // The four arrays share one order, turnover, margin, stock level, diversification, and are
    // read by the same index below; a change to one needs the same change in the others.
    const double scores[] = {h.turnoverScore, h.marginScore, h.stockLevelScore, h.diversificationScore};
    const char* strengths[] = {"High inventory turnover", "Strong profit margins", "Well-balanced stock levels",
                               "Good product diversification"};
    const char* weaknesses[] = {"Low inventory turnover", "Poor profit margins", "Imbalanced stock levels",
                                "Limited product range"};
    const char* advice[] = {"Focus on fast-moving products and promotional activities",
                            "Review pricing strategy and cost optimization",
                            "Implement better demand forecasting and inventory planning",
                            "Consider expanding product categories strategically"};
    // A score from 50 up to but not including 70 is neither a strength nor a weakness. Advice is
    // added only with its weakness, so an empty list afterwards means no score fell below 50.
    for (int i = 0; i < 4; ++i) {
        if (scores[i] >= 70) h.strengths << QString::fromLatin1(strengths[i]);
        if (scores[i] < 50) {
            h.weaknesses << QString::fromLatin1(weaknesses[i]);
            h.recommendations << QString::fromLatin1(advice[i]);
        }
    }
    if (h.recommendations.isEmpty()) h.recommendations << QStringLiteral("Maintain current inventory management practices");
    return h;
}

// What a tally holds between calls: the line lookup, the period's bounds, the figures by item, and
// which document is open on each side. Sales and purchases keep separate document numbers, so the
// two sides may be fed in either order.
struct InventoryTally::State {
    State(const std::vector<Item>& items, const DateTime& start, const DateTime& endExclusive)
        : items(items), owners(items), from(ss(start.toIso())), to(ss(endExclusive.toIso())), running(items.size())
    {
        // Makes one slot for each unit of each item up front, so a unit index from LineOwners can
        // be used directly on either side.
        for (std::size_t i = 0; i < items.size(); ++i) {
            running[i].sales.units.resize(items[i].units.size());
            running[i].purchases.units.resize(items[i].units.size());
        }
    }
    // Compares text, start included and end excluded. This follows time only while the stored text
    // has the same layout as toIso gives for the bounds.
    bool inPeriod(std::string_view at) const { return at >= from && at < to; }

    // A reference, not a copy: the items must outlive the tally and keep their order and units
    // while it is in use.
    const std::vector<Item>& items;
    const LineOwners owners;
    const std::string from, to;
    std::vector<ItemRunning> running;
    int saleDocument = -1;  // the document the next sale lines belong to
    bool saleCounted = false;
    double documentsTotal = 0;
    int purchaseDocument = -1;
    int purchaseSign = 0;  // 0: not counted; -1: a return
};

InventoryTally::InventoryTally(const std::vector<Item>& items, const DateTime& start, const DateTime& endExclusive)
    : m(std::make_unique<State>(items, start, endExclusive))
{
}

// Defined here, where State is complete, because the unique_ptr needs the full type to delete it.
InventoryTally::~InventoryTally() = default;

InventoryTally::Owner InventoryTally::ownerOf(const QString& itemId, const QString& unitId, const QString& name,
                                              const QString& nameEn) const
{
    const int item = m->owners.of(itemId, name, nameEn);
    return {item, m->owners.unitOf(item, unitId)};
}

// Opens a document and decides once whether its lines count. The number goes up even for a
// document left out, and its lines are then ignored until the next call. The total is added from
// the document itself, whether or not its lines belong to the tally's items.
void InventoryTally::saleDocument(std::string_view createdAt, std::string_view type, double total)
{
    ++m->saleDocument;
    m->saleCounted = countedSale(type) && m->inPeriod(createdAt);
    if (m->saleCounted) m->documentsTotal += total;
}

// Price and tax are per piece, so both are multiplied by the quantity. A line whose unit is not
// among the item's raises the item's document count but adds no quantity or value. Lines before
// the first document, of a document left out or without an owner are dropped.
void InventoryTally::saleLine(Owner owner, double qty, double price, double tax)
{
    if (m->saleDocument < 0 || !m->saleCounted || owner.item < 0 || std::size_t(owner.item) >= m->running.size()) return;
    ItemRunning& r = m->running[std::size_t(owner.item)];
    r.sales.touch(m->saleDocument);
    if (owner.unit >= 0) r.sales.units[std::size_t(owner.unit)].add(m->saleDocument, qty, qty * price, qty * tax);
}

// Sets the sign that purchaseLine puts on quantity and value: a line of 3 in a return is added as
// -3, and 0 leaves out a document outside the period.
void InventoryTally::purchaseDocument(std::string_view createdAt, std::string_view type)
{
    ++m->purchaseDocument;
    m->purchaseSign = !m->inPeriod(createdAt) ? 0 : type == "Return" ? -1 : 1;
}

void InventoryTally::purchaseLine(Owner owner, double qty, double price, double tax)
{
    if (m->purchaseDocument < 0 || m->purchaseSign == 0 || owner.item < 0 || std::size_t(owner.item) >= m->running.size())
        return;
    const Item& item = m->items[std::size_t(owner.item)];
    ItemRunning& r = m->running[std::size_t(owner.item)];
    r.purchases.touch(m->purchaseDocument);
    const double signedQty = m->purchaseSign * qty;
    const int u = owner.unit;
    // A unit no longer stored counts one primary unit a piece in the cost.
    r.costQty += signedQty * (u >= 0 ? factorOf(item.units[std::size_t(u)]) : 1);
    // Valued at its net as the purchase stored and posted it, in cents.
    const double value = m->purchaseSign * purchaseLineMoney(price, tax, qty).grossNet;
    r.costValue += value;
    // Tax is passed as 0 because the report gives no purchase tax. A return's negative quantity
    // keeps it out of the highest and lowest prices in settle.
    if (u >= 0) r.purchases.units[std::size_t(u)].add(m->purchaseDocument, signedQty, value, 0);
}

// Without movements the tally stays empty, and the report still lists the items with their stock
// but no trade.
InventoryReportData InventoryReportEngine::generate(const InventoryReportRequest& request) const
{
    InventoryTally tally(request.items, request.start, request.endExclusive);
    if (const InventoryMovements* moves = request.movements) {
        const auto ownerOf = [&](const InventoryLine& line) {
            // Turns a line's index into its id. An index outside the list, such as -1 for no id,
            // gives empty text, which lets ownerOf go by name.
            const auto id = [](const std::vector<QString>& ids, int at) {
                return at >= 0 && std::size_t(at) < ids.size() ? ids[std::size_t(at)] : QString();
            };
            return tally.ownerOf(id(moves->itemIds, line.item), id(moves->unitIds, line.unit), line.name, line.nameEn);
        };
        // Each document followed by its lines, in the order the lines were given.
        const auto linesByDocument = [](const std::vector<InventoryLine>& lines, std::size_t documents) {
            std::vector<std::vector<const InventoryLine*>> out(documents);
            for (const InventoryLine& line : lines)
                if (line.document >= 0 && std::size_t(line.document) < documents) out[std::size_t(line.document)].push_back(&line);
            return out;
        };
        const auto sold = linesByDocument(moves->saleLines, moves->sales.size());
        for (std::size_t d = 0; d < moves->sales.size(); ++d) {
            const InventoryDocument& doc = moves->sales[d];
            tally.saleDocument(ss(doc.createdAt), ss(doc.type), doc.total);
            for (const InventoryLine* line : sold[d]) tally.saleLine(ownerOf(*line), line->qty, line->price, line->tax);
        }
        const auto bought = linesByDocument(moves->purchaseLines, moves->purchases.size());
        for (std::size_t d = 0; d < moves->purchases.size(); ++d) {
            const InventoryDocument& doc = moves->purchases[d];
            tally.purchaseDocument(ss(doc.createdAt), ss(doc.type));
            for (const InventoryLine* line : bought[d]) tally.purchaseLine(ownerOf(*line), line->qty, line->price, line->tax);
        }
    }
    return generate(request, tally);
}

// The tally is taken by non-const reference because reading its prices first settles the last open
// document of each unit.
InventoryReportData InventoryReportEngine::generate(const InventoryReportRequest& request, InventoryTally& tally) const
{
    const std::vector<Item>& items = request.items;
    std::vector<ItemRunning>& running = tally.m->running;
    // Only the number of items is compared, so passing the same items in the same order stays the
    // caller's duty. Without the check, the indexing by item below could run past the end.
    if (running.size() != items.size()) throw std::logic_error("the tally was made for other items");
    const double documentsTotal = tally.m->documentsTotal;

    // ---- the item reports ------------------------------------------------------------------
    const int days = periodDays(request.start, request.endExclusive);
    std::vector<InventoryItemRef> reports;
    reports.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        ItemRunning& run = running[i];
        auto report = std::make_shared<InventoryItemReport>();
        InventoryItemReport& r = *report;
        r.itemId = item.id.value_or(QString());
        r.itemName = item.name;
        r.itemNameEn = item.nameEn.value_or(QString());
        r.bilingualItemName = bilingual(r.itemName, r.itemNameEn);
        r.categoryId = item.category && !item.category->isEmpty() ? *item.category : QStringLiteral("unknown");
        r.categoryName = item.categoryName && !item.categoryName->isEmpty() ? *item.categoryName : QStringLiteral("Unknown");
        r.bilingualCategoryName = r.categoryName;
        const ItemUnit* primary = primaryUnitOf(item);
        r.primaryUnit = primary ? primary->name : QStringLiteral("Unit");
        r.primaryUnitEn = primary ? (primary->nameEn && !primary->nameEn->isEmpty() ? *primary->nameEn : primary->name)
                                  : QStringLiteral("Unit");
        r.bilingualPrimaryUnit = bilingual(r.primaryUnit, r.primaryUnitEn);
        r.currentQty = item.qty;
        r.salesCount = run.sales.documents;
        r.purchasesCount = run.purchases.documents;

        // 0 stands for no price yet, so that a unit without a settled average can't pull the
        // item's minimum down to 0.
        double minSale = 0, minPurchase = 0;
        for (std::size_t u = 0; u < item.units.size(); ++u) {
            const ItemUnit& unit = item.units[u];
            UnitSide& sold = run.sales.units[u];
            UnitSide& bought = run.purchases.units[u];
            // The last document has no following line to close it. Both sides must be settled
            // before the highest and lowest averages are read, or that document's price would be
            // missing from them.
            sold.settle();
            bought.settle();
            if (!unit.id || unit.id->isEmpty()) continue;
            // Tests net quantities: a unit bought 5 and returned 5 with no sales gets no
            // breakdown, though both documents remain in the item's purchasesCount.
            if (sold.qty == 0 && bought.qty == 0) continue;
            InventoryUnitBreakdown b;
            b.unitId = *unit.id;
            b.unitName = unit.name;
            b.unitNameEn = unit.nameEn.value_or(QString());
            b.bilingualUnitName = bilingual(b.unitName, b.unitNameEn);
            b.conversionFactor = factorOf(unit);
            // Stock is held in primary units, so 30 pieces show as 2.5 boxes of 12.
            b.currentQty = item.qty / b.conversionFactor;
            b.salesCount = sold.documents;
            b.totalSalesQty = sold.qty;
            b.totalSalesTax = roundMoney(sold.tax);
            // Rounded here and summed into the item below, so the item's total agrees with its
            // breakdowns. The average in the next line uses the unrounded value.
            b.totalSalesPrice = roundMoney(sold.value);
            b.averageSalePrice = sold.qty > 0 ? sold.value / sold.qty : 0;
            b.maxSalePrice = sold.maxAverage;
            b.minSalePrice = sold.minAverage;
            b.purchasesCount = bought.documents;
            b.totalPurchaseQty = bought.qty;
            b.totalPurchasePrice = roundMoney(bought.value);
            b.averagePurchasePrice = bought.qty > 0 ? bought.value / bought.qty : 0;
            b.maxPurchasePrice = bought.maxAverage;
            b.minPurchasePrice = bought.minAverage;

            // The item's figures are per primary unit, whatever unit a line was in.
            r.totalSalesQty += b.totalSalesQty * b.conversionFactor;
            r.totalPurchaseQty += b.totalPurchaseQty * b.conversionFactor;
            r.totalSalesPrice += b.totalSalesPrice;
            r.totalPurchasePrice += b.totalPurchasePrice;
            // Prices are divided by the factor before units are compared: boxes of 12 averaging
            // 120 come to 10 a piece, so beside single pieces averaging 11 the maximum is 11 and
            // the minimum 10.
            r.maxSalePrice = std::max(r.maxSalePrice, b.maxSalePrice / b.conversionFactor);
            r.maxPurchasePrice = std::max(r.maxPurchasePrice, b.maxPurchasePrice / b.conversionFactor);
            if (b.minSalePrice > 0) {
                const double perPrimary = b.minSalePrice / b.conversionFactor;
                minSale = minSale > 0 ? std::min(minSale, perPrimary) : perPrimary;
            }
            if (b.minPurchasePrice > 0) {
                const double perPrimary = b.minPurchasePrice / b.conversionFactor;
                minPurchase = minPurchase > 0 ? std::min(minPurchase, perPrimary) : perPrimary;
            }
            r.unitBreakdowns.push_back(std::move(b));
        }
        r.totalSalesPrice = roundMoney(r.totalSalesPrice);
        r.totalPurchasePrice = roundMoney(r.totalPurchasePrice);
        r.minSalePrice = minSale;
        r.minPurchasePrice = minPurchase;
        r.averageSalePrice = r.totalSalesQty > 0 ? r.totalSalesPrice / r.totalSalesQty : 0;
        r.averagePurchasePrice = r.totalPurchaseQty > 0 ? r.totalPurchasePrice / r.totalPurchaseQty : 0;

        // The average cost of the period's net purchases per primary unit. If nothing was bought
        // on balance, the item's own price stands in, or 0 if it has none.
        r.unitCost = run.costQty > 0 ? run.costValue / run.costQty : item.price.value_or(0);
        // Sales of the period over the stock held now, so 40 sold with 20 left is 2. It is not
        // scaled to a year, which makes it depend on the length of the period.
        r.turnoverRate = r.currentQty > 0 ? r.totalSalesQty / r.currentQty : 0;
        // With 41 sold for 450 at a unit cost of 8, the margin is 450 - 328 = 122, or about 27.1
        // percent of the sales.
        r.grossMarginAmount = roundMoney(r.totalSalesPrice - r.totalSalesQty * r.unitCost);
        r.grossMargin = r.totalSalesPrice > 0 ? r.grossMarginAmount / r.totalSalesPrice * 100 : 0;
        r.stockValue = roundMoney(r.currentQty * r.unitCost);
        // Values stock at the item's price where it has one, while stockValue above always uses
        // the cost.
        r.currentValue = roundMoney(r.currentQty * (item.price ? *item.price : r.unitCost));
        const double dailySales = r.totalSalesQty / days;
        // Selling 60 in 30 days is 2 a day, so 20 in stock last 10 days. Without net sales there
        // is no rate to divide by, and kNoSales stands for stock that never runs out.
        r.stockDays = dailySales > 0 ? r.currentQty / dailySales : kNoSales;
        r.performanceRating = itemRating(r.turnoverRate, r.grossMargin, r.stockDays);
        r.recommendations = itemRecommendations(r.turnoverRate, r.grossMargin, r.stockDays, r.currentQty);
        reports.push_back(std::move(report));
    }

    // ---- category summaries ----------------------------------------------------------------
    std::vector<CategorySummary> summaries;
    // Unrounded quantities and margin sums that CategorySummary itself isn't given, kept at the
    // same index as summaries; the three vectors must grow together.
    std::vector<double> soldQty, marginAmount;
    QHash<QString, std::size_t> summaryOf;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const InventoryItemReport& r = *reports[i];
        const QString key = r.categoryId;
        const QString name = item.categoryName && !item.categoryName->isEmpty() ? *item.categoryName
                                                                                 : QStringLiteral("Unknown Category");
        // The hash stores an index, not a pointer, because summaries may move in memory as it
        // grows. Categories come out in the order their first item appears.
        auto it = summaryOf.find(key);
        if (it == summaryOf.end()) {
            it = summaryOf.insert(key, summaries.size());
            CategorySummary s;
            s.categoryId = key;
            summaries.push_back(s);
            soldQty.push_back(0);
            marginAmount.push_back(0);
        }
        CategorySummary& s = summaries[*it];
        s.categoryName = name;  // the last item of the category names it
        s.bilingualCategoryName = name;
        ++s.itemCount;
        s.totalCurrentQty += r.currentQty;
        // The category's value is the stock at cost, not the item's currentValue.
        s.totalCurrentValue = roundMoney(s.totalCurrentValue + r.stockValue);
        s.totalSalesAmount = roundMoney(s.totalSalesAmount + r.totalSalesPrice);
        s.totalPurchaseAmount = roundMoney(s.totalPurchaseAmount + r.totalPurchasePrice);
        soldQty[*it] += r.totalSalesQty;
        marginAmount[*it] = roundMoney(marginAmount[*it] + r.grossMarginAmount);
    }
    // Shares are taken of the reported categories' own sales, so this sum must be finished before
    // the loop below: 300 out of 1200 is a share of 25.
    double allCategorySales = 0;
    for (const CategorySummary& s : summaries) allCategorySales += s.totalSalesAmount;
    for (std::size_t c = 0; c < summaries.size(); ++c) {
        CategorySummary& s = summaries[c];
        s.categoryTurnover = s.totalCurrentQty > 0 ? soldQty[c] / s.totalCurrentQty : 0;
        s.categoryMargin = s.totalSalesAmount > 0 ? marginAmount[c] / s.totalSalesAmount * 100 : 0;
        s.marketShare = allCategorySales > 0 ? s.totalSalesAmount / allCategorySales * 100 : 0;
        s.performanceRating = categoryRating(s.categoryTurnover, s.categoryMargin, s.marketShare);
    }

    // ---- totals ----------------------------------------------------------------------------------
    InventoryTotals t;
    t.totalItems = int(reports.size());
    t.totalCategories = int(summaries.size());
    // Comes from the documents' totals and so covers the whole period's counted sales, even when
    // the items were narrowed. totalItemLineRevenue below covers only the lines placed on these
    // items, so the two can differ.
    t.totalSalesAmount = roundMoney(documentsTotal);
    double soldSum = 0, stockSum = 0, soldStockDays = 0;
    int soldItems = 0;
    for (const InventoryItemRef& r : reports) {
        t.totalCurrentValue = roundMoney(t.totalCurrentValue + r->stockValue);
        t.totalItemLineRevenue = roundMoney(t.totalItemLineRevenue + r->totalSalesPrice);
        t.totalPurchaseAmount = roundMoney(t.totalPurchaseAmount + r->totalPurchasePrice);
        t.totalGrossMarginAmount = roundMoney(t.totalGrossMarginAmount + r->grossMarginAmount);
        soldSum += r->totalSalesQty;
        stockSum += r->currentQty;
        // Only items with net sales enter the average; one kNoSales value of 999999 would swamp
        // the real figures.
        if (r->totalSalesQty > 0) {
            soldStockDays += r->stockDays;
            ++soldItems;
        }
    }
    // Against the period's sales documents, the figure the summary prints it beside.
    t.totalGrossMargin = t.totalSalesAmount > 0 ? t.totalGrossMarginAmount / t.totalSalesAmount * 100 : 0;
    t.overallTurnoverRate = stockSum > 0 ? soldSum / stockSum : 0;
    t.averageStockDays = soldItems > 0 ? soldStockDays / soldItems : 0;
    t.inventoryToSalesRatio = t.totalItemLineRevenue > 0 ? t.totalCurrentValue / t.totalItemLineRevenue : 0;

    // ---- analytics -------------------------------------------------------------------------------
    InventoryAnalytics a;
    a.topSellingItems = ranked(reports, [](const auto&) { return true; },
                               [](const auto& x, const auto& y) { return x.totalSalesPrice > y.totalSalesPrice; });
    a.slowMovingItems = ranked(reports, [](const auto& r) { return r.turnoverRate < 0.1; },
                               [](const auto& x, const auto& y) { return x.turnoverRate < y.turnoverRate; });
    a.highMarginItems = ranked(reports, [](const auto& r) { return r.grossMargin > 30; },
                               [](const auto& x, const auto& y) { return x.grossMargin > y.grossMargin; });
    // Items with nothing left are kept out here, because the out-of-stock alert below already
    // reports them.
    a.lowStockItems = ranked(reports, [](const auto& r) { return r.stockDays < 7 && r.currentQty > 0; },
                             [](const auto& x, const auto& y) { return x.stockDays < y.stockDays; });
    a.overstockedItems = ranked(reports, [](const auto& r) { return r.stockDays > 180; },
                                [](const auto& x, const auto& y) { return x.stockDays > y.stockDays; });
    for (const CategorySummary& s : summaries)
        a.categoryPerformance.push_back({s.categoryId, s.categoryName, 0, s.categoryMargin, s.categoryTurnover, 1,
                                         QStringLiteral("Stable")});
    // Taken once, so the alerts and the report carry the same time.
    const DateTime now = DateTime::now();
    const auto alert = [&](const InventoryItemReport& r, const char* type, const char* severity, QString message,
                           const char* advice, double value) {
        a.alerts.push_back({QString::fromLatin1(type), QString::fromLatin1(severity), r.itemId, r.itemName,
                            std::move(message), QString::fromLatin1(advice), value, now});
    };
    // Alerts come out in the order high, medium, low. Out-of-stock items are sought among all
    // reports, while the two later loops walk ranked lists and so give at most kListSize alerts
    // each.
    for (const InventoryItemRef& r : reports)
        if (r->currentQty == 0)
            alert(*r, "OUT_OF_STOCK", "HIGH", QStringLiteral("Item is out of stock"), "Immediate reorder required", 0);
    for (const InventoryItemRef& r : a.lowStockItems)
        alert(*r, "LOW_STOCK", "MEDIUM",
              QStringLiteral("Stock level is low (%1 days remaining)").arg(fixedDecimals(r->stockDays, 1)),
              "Consider reordering soon", r->stockDays);
    for (const InventoryItemRef& r : a.overstockedItems)
        alert(*r, "OVERSTOCK", "LOW",
              QStringLiteral("Item appears to be overstocked (%1 days of inventory)").arg(fixedDecimals(r->stockDays, 0)),
              "Consider promotional activities or reduce ordering", r->stockDays);
    a.healthScore = healthScore(reports, t);

    InventoryReportData data;
    data.startDate = request.start;
    // Turns the exclusive end into the last millisecond inside the period: an end at midnight on 1
    // February shows as 31 January, 23:59:59.999.
    data.endDate = request.endExclusive.addMs(-1);
    data.selectedCategory = request.selectedCategory;
    data.selectedItem = request.selectedItem;
    // Moved only now, after the rankings and the health score have read the reports. The ranked
    // lists hold shared references, so they keep pointing to the same item reports.
    data.itemReports = std::move(reports);
    data.categorySummaries = std::move(summaries);
    data.totals = t;
    data.generatedAt = now;
    data.analytics = std::move(a);
    return data;
}

// Flattens sales and purchases into documents, lines and two lists of ids. Lines refer to their
// document by its index on their own side, while both sides share the id lists.
InventoryMovements InventoryMovements::of(const std::vector<Sell>& sales, const std::vector<Buy>& purchases)
{
    InventoryMovements m;
    QHash<QString, int> itemAt, unitAt;
    // Stores each distinct id once: lines for "a", "b" and "a" get 0, 1 and 0. The id is appended
    // before it is indexed, so the size less one is its place. An empty id gives -1.
    const auto indexOf = [](const QString& id, QHash<QString, int>& index, std::vector<QString>& ids) {
        if (id.isEmpty()) return -1;
        const auto it = index.constFind(id);
        if (it != index.constEnd()) return *it;
        ids.push_back(id);
        return *index.insert(id, int(ids.size()) - 1);
    };
    const auto line = [&](int document, const QString& item, const QString& name, const std::optional<QString>& nameEn,
                          const QString& unit, double qty, double price, double tax) {
        // Names are kept only on lines without an item id, since the lookup goes by name only for
        // those.
        const int i = indexOf(item, itemAt, m.itemIds);
        return InventoryLine{document, i, indexOf(unit, unitAt, m.unitIds), i < 0 ? name : QString(),
                             i < 0 ? nameEn.value_or(QString()) : QString(), qty, price, tax};
    };
    for (const Sell& s : sales) {
        // Read before the document is added, so it is the index the document is about to take.
        const int d = int(m.sales.size());
        // Written with toIso, as the period's bounds are, so that the tally can compare them as
        // text.
        m.sales.push_back({s.createdAt.toIso(), s.type, s.total});
        for (const SellItem& l : s.items) m.saleLines.push_back(line(d, l.item, l.name, l.nameEn, l.unit, l.qty, l.price, l.tax));
    }
    for (const Buy& b : purchases) {
        const int d = int(m.purchases.size());
        m.purchases.push_back({b.createdAt.toIso(), b.type, b.total});
        for (const BuyItem& l : b.items)
            m.purchaseLines.push_back(line(d, l.item, l.name, l.nameEn, l.unit, l.qty, l.price, l.tax));
    }
    return m;
}

}  // namespace korval
