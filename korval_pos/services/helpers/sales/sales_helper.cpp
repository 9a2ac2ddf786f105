#include "korval_pos/services/helpers/sales/sales_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/catalogue/stock_ledger.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/list_query_sql.h"
#include "korval_pos/services/helpers/record_values.h"
#include "korval_shared/documents/document_totals.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_shared/models/sell_item_list.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/line_money.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/value_readers.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>

#include <cmath>

namespace korval {

namespace {

const QString kSales = QStringLiteral("sales");
const QString kLines = QStringLiteral("sales_items");

bool worthPosting(double amount) { return amount > 0 && amount >= 0.005; }

// Within a cent: the checkout may round the sum of the lines' discounts.
constexpr double kDiscountTolerance = 0.01;
// A total given unrounded may lie half a cent off the cents it comes to.
constexpr double kCentTolerance = 0.0051;

// Whether the given total is what the lines and fees come to: in cents, or before the
// lines were rounded to the cent (a total summed from unrounded lines lies within half a
// cent of their exact sum, and may be a cent or more off the lines' cents).
bool totalOfLines(const Sell& sale, const SaleMoney& money)
{
    if (std::abs(sale.total - money.total()) < kCentTolerance) return true;
    double exact = money.fees.total();
    for (const SellItem& line : sale.items) {
        const SellItem::UnitAmounts unit = line.unitAmounts();
        exact += (unit.net + unit.tax) * line.qty;
    }
    return std::abs(sale.total - exact) < kCentTolerance;
}

}  // namespace

SalesHelper::SalesHelper(SqliteDatabase& database, DatabaseListener* listener, Ledger& ledger,
                         DocumentCounters& counters, StockLedger& stock, JournalEntryHelper& journal)
    : DataAccessHelper(database, listener), m_ledger(ledger), m_counters(counters), m_stock(stock), m_journal(journal)
{
}

// --- reads ---------------------------------------------------------------------------

std::optional<Sell> SalesHelper::findSale(const QString& id) const
{
    const auto row = selectById(kSales, id);
    if (!row) return std::nullopt;
    std::vector<Sell> sales{Sell::fromMap(*row)};
    attachLinesAndFees(sales);
    return std::move(sales.front());
}

std::vector<Sell> SalesHelper::findSales(const Filter& filter, const Page& page) const
{
    std::vector<Sell> sales = toRecords<Sell>(selectRows(kSales, filter, page));
    attachLinesAndFees(sales);
    return sales;
}

void SalesHelper::attachLinesAndFees(std::vector<Sell>& sales) const
{
    attachLines(sales, kLines, QStringLiteral("invoiceId"), &Sell::items, &SellItem::fromMap);
    attachLines(sales, QStringLiteral("sell_fees"), QStringLiteral("saleId"), &Sell::fees, &SellFee::fromMap);
}

long long SalesHelper::countSales(const Filter& filter) const { return countRows(kSales, filter); }

SalesHelper::ListedSales SalesHelper::listSales(const ListRequest& request) const
{
    static const ListShape shape{.searched = {likeOn("invoiceNo"), likeOn("customerName"), likeOn("userName")},
                                 .amountColumn = SqlText("total"),
                                 .dateColumn = SqlText("createdAt")};
    // "IS NOT": rows the cloud sent may carry no status at all. Written out, as the
    // list's indexes are made over the listed documents alone.
    SqlText documents("status IS NOT 'open'");
    std::vector<Json> args;
    if (request.type) {
        documents += SqlText(" AND type = ?");
        args.push_back(jText(*request.type));
    }
    // The search index narrows the documents to those holding the text's rarest letter
    // triples in any letter case; the LIKE conditions of the shape then keep exactly what
    // they always matched. Few holders are read from the index once and both the page and
    // the count take them from there; with many, the newest page is found after a few
    // documents in id order, and the count walks the index only until the cap.
    const Filter unnarrowed(documents, args);
    std::optional<Json> commonCandidates;
    std::optional<QString> holders;
    // The search alone is counted in the search index (searchedCount).
    const bool onlyText = !request.type && !request.list.days;
    const auto matching = [&] { return listSql(shape, ListQuery{.text = request.list.text}, Filter()).filter; };
    std::optional<long long> searched;
    if (std::optional<SearchCandidates> candidates = searchCandidates(searchText(request.list.text))) {
        if (!candidates->many) holders = rareHolders(candidates->query);
        if (holders) {
            // Only the holders the LIKE conditions keep, read in the search index's own
            // copy of the searched columns: the page then reads no holder it would drop.
            const Filter like = matching();
            const auto kept = database().queryOne(
                QStringLiteral("SELECT COUNT(*) AS n, json_group_array(saleRow) AS rows FROM sales_search_text "
                               "WHERE saleRow IN (SELECT value FROM json_each(?)) AND (") +
                    like.where->text() + QLatin1Char(')'),
                [&] {
                    std::vector<Json> keptArgs{jText(*holders)};
                    keptArgs.insert(keptArgs.end(), like.args.begin(), like.args.end());
                    return keptArgs;
                }());
            holders = qs(kept->at("rows").get<std::string>());
            if (onlyText) searched = std::max<long long>(kept->at("n").get<long long>() - openMatching(like), 0);
            // Held by many of the list, the page is found sooner walking the list's own
            // order (about 12 × listed / matches entries) than reading every holder; the
            // id order only, which no other condition narrows.
            const bool idOrder =
                request.list.sort == SortChoice::NewestFirst || request.list.sort == SortChoice::OldestFirst;
            const bool walk = searched && idOrder && *searched * *searched >= 4 * listedSalesCount();
            documents += walk ? SqlText(" AND +rowid IN (SELECT value FROM json_each(?))")
                              : SqlText(" AND rowid IN (SELECT value FROM json_each(?))");
            args.push_back(jText(*holders));
        } else {
            commonCandidates = std::move(candidates->query);
        }
    }
    const Filter listed(documents, std::move(args));
    const ListSql sql = listSql(shape, request.list, listed);
    const SortKey key = sortKeyFor(shape, request.list.sort);

    // A NULL amount never compares, so an amount sort over one reads by offset. Only the
    // listed documents count, and their index finds a NULL amount at once.
    const bool amountSort = request.list.sort == SortChoice::AmountAsc || request.list.sort == SortChoice::AmountDesc;
    const bool keyed =
        !amountSort ||
        !database().queryOne(QStringLiteral("SELECT 1 FROM sales WHERE status IS NOT 'open' AND total IS NULL LIMIT 1"));
    // The whole list's number is kept by triggers: counting it would read every document.
    const bool whole = !request.type && request.list.text.isEmpty() && !request.list.days;
    const std::optional<long long> kept = whole ? std::optional(listedSalesCount()) : std::nullopt;
    std::vector<Json> rows;
    if (keyed) {
        // Keys last while no row changes: none written on this connection, and none
        // committed by another (a list read on a connection of its own sees the
        // application's writes only through data_version).
        const auto version = database().queryOne(QStringLiteral("PRAGMA data_version"));
        const long long committedElsewhere = version ? Read::integer64(*version, "data_version") : -1;
        m_listKeys.use(sql, (sqlite3_total_changes64(database().handle()) << 32) ^ committedElsewhere);
        // The whole list starts a page far from every known one at the nearest mark.
        PageKeys::Landmarks marks;
        if (whole) marks = [&](long long rows) { return listMark(amountSort ? 1 : 0, rows, *kept); };
        const PageKeys::Read read = m_listKeys.plan(sql, key, request.list.page, kept, marks);
        rows = selectRows(kSales, read.filter, read.page);
        if (read.reversed) std::reverse(rows.begin(), rows.end());
        m_listKeys.remember(key, request.list.page, rows);
    } else {
        rows = selectRows(kSales, sql.filter, sql.page);
    }
    std::vector<Sell> sales = toRecords<Sell>(rows);
    attachLinesAndFees(sales);

    ListedSales page;
    page.rows = std::move(sales);
    if (kept) {
        page.total = *kept;
        return page;
    }
    // A count that stops past kCountCap: a common text or a whole type would read
    // every document on each page turn.
    if ((holders || commonCandidates) && onlyText) {
        page.total = searched ? *searched : searchedCount(matching(), *commonCandidates);
        page.capped = page.total > kCountCap;
        return page;
    }
    const Filter countFilter = listSql(shape, request.list, commonCandidates ? unnarrowed : listed).filter;
    std::vector<Json> countArgs;
    QString from = QStringLiteral("sales");
    if (commonCandidates) {
        // The index drives, so the count ends at the cap instead of reading every holder first.
        from = QStringLiteral("(SELECT rowid AS searchHit FROM sales_search WHERE sales_search MATCH ?) "
                              "CROSS JOIN sales ON sales.rowid = searchHit");
        countArgs.push_back(*commonCandidates);
    }
    countArgs.insert(countArgs.end(), countFilter.args.begin(), countFilter.args.end());
    countArgs.emplace_back(kCountCap + 1);
    const auto row = database().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT 1 FROM ") + from +
                                             QStringLiteral(" WHERE ") + countFilter.where->text() +
                                             QStringLiteral(" LIMIT ?)"),
                                         countArgs);
    page.total = row ? row->at("n").get<long long>() : 0;
    page.capped = page.total > kCountCap;
    return page;
}

std::optional<PageKeys::Landmark> SalesHelper::listMark(int sort, long long rows, long long listed) const
{
    // A thousand marks for a million documents: read in order and added up here, which
    // is a fraction of what a window over them costs.
    std::optional<PageKeys::Landmark> found;
    long long before = 0;
    try {
        database().each(QStringLiteral("SELECT k, id, n FROM sales_list_marks WHERE sort = ? ORDER BY k, id"), {Json(sort)},
                        [&](const SqliteDatabase::Row& row) {
                            if (before <= rows) {
                                found = PageKeys::Landmark{{}, before};
                                if (const std::string id = row.text(1); !id.empty()) {
                                    if (sort == 1) found->key.push_back(Json(row.real(0)));
                                    found->key.push_back(Json(id));
                                }
                            }
                            before += static_cast<long long>(row.real(2));
                        });
    } catch (const SqliteError& e) {
        logLine(QStringLiteral("[database] the sales list's marks cannot be read: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    // Marks that do not add up to the list are not used: the page is counted to.
    if (before != listed) return std::nullopt;
    return found;
}

long long SalesHelper::listedSalesCount() const
{
    const auto row = database().queryOne(QStringLiteral("SELECT n FROM sales_listed_count"));
    return row ? row->at("n").get<long long>() : countSales(Filter("status IS NOT 'open'", {}));
}

long long SalesHelper::openMatching(const Filter& matching) const
{
    std::vector<Json> args{jText(QStringLiteral("open"))};
    args.insert(args.end(), matching.args.begin(), matching.args.end());
    const auto row = database().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sales WHERE status = ? AND (") +
                                             matching.where->text() + QLatin1Char(')'),
                                         args);
    return row ? row->at("n").get<long long>() : 0;
}

long long SalesHelper::searchedCount(const Filter& matching, const Json& candidates) const
{
    // The search index's own copy of the searched columns, kept with every document by
    // triggers, answers without reading the documents, whose rows are many times its
    // rows. Open orders holding the text are in it too: they are counted apart and taken
    // off, the cap raised by as many.
    const long long opened = openMatching(matching);
    std::vector<Json> args{candidates};
    args.insert(args.end(), matching.args.begin(), matching.args.end());
    args.emplace_back(kCountCap + 1 + opened);
    const auto row = database().queryOne(
        QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT 1 FROM (SELECT rowid AS searchHit FROM sales_search "
                       "WHERE sales_search MATCH ?) CROSS JOIN sales_search_text ON saleRow = searchHit WHERE (") +
            matching.where->text() + QStringLiteral(") LIMIT ?)"),
        args);
    return std::max<long long>((row ? row->at("n").get<long long>() : 0) - opened, 0);
}

std::optional<SalesHelper::SearchCandidates> SalesHelper::searchCandidates(const QString& text) const
{
    // A phrase of the whole text walks the holders of every triple in it, and triples such
    // as "Cus" are held by every document. Any one triple's holders include every document
    // holding the text, so the rarest one or two stand for it. How rare each is shows in
    // the newest documents, the ones the first page comes from.
    const QList<uint> chars = text.toUcs4();
    if (chars.size() < 3) return std::nullopt;
    struct Triple {
        QString folded;
        Json phrase;
        long long held = 0;
    };
    std::vector<Triple> triples;
    QSet<QString> seen;
    // A long text is weighed at triples spread over it, its first and last among them.
    const qsizetype windows = chars.size() - 2;
    const qsizetype probes = std::min<qsizetype>(windows, kSearchProbes);
    for (qsizetype k = 0; k < probes; ++k) {
        const qsizetype at = probes == 1 ? 0 : k * (windows - 1) / (probes - 1);
        const QString triple = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData() + at), 3);
        const QString folded = triple.toCaseFolded();
        if (seen.contains(folded)) continue;
        seen.insert(folded);
        // The index folds the phrase itself.
        if (std::optional<Json> phrase = trigramPhrase(triple)) triples.push_back({folded, std::move(*phrase)});
    }
    if (triples.empty()) return std::nullopt;
    if (triples.size() == 1) return SearchCandidates{std::move(triples.front().phrase)};

    // Weighed in the newest documents' stored text, read once for all triples: a query
    // of the index per triple costs a seek in each of its segments. What is found never
    // depends on the weights.
    const std::vector<Json> newest = database().query(
        QStringLiteral("SELECT saleRow, invoiceNo, customerName, userName FROM sales_search_text "
                       "ORDER BY saleRow DESC LIMIT ?"),
        {Json(kSearchSample)});
    const long long last = newest.empty() ? 0 : newest.front().at("saleRow").get<long long>();
    // Which triples each sampled document holds, one bit a triple.
    std::vector<quint32> holds;
    holds.reserve(newest.size());
    for (const Json& row : newest) {
        QString columns[3];
        int i = 0;
        for (const char* column : {"invoiceNo", "customerName", "userName"})
            if (const Json& value = row.at(column); value.is_string())
                columns[i++] = qs(value.get<std::string>()).toCaseFolded();
        quint32 bits = 0;
        for (std::size_t k = 0; k < triples.size(); ++k)
            if (std::any_of(columns, columns + i, [&](const QString& c) { return c.contains(triples[k].folded); })) {
                ++triples[k].held;
                bits |= 1u << k;
            }
        holds.push_back(bits);
    }
    // Of triples held alike, the later: the end of a text is the more telling.
    std::vector<std::size_t> order(triples.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = order.size() - 1 - k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return triples[a].held < triples[b].held; });
    const Triple& rarest = triples[order[0]];
    const Triple& second = triples[order[1]];
    // A second triple narrows further when it is rare too, or when even the rarest shows
    // in the sample and the second is held by at most half; one held by nearly all would
    // cost the index a walk of its holders.
    const bool narrows =
        second.held * 8 <= kSearchSample || (rarest.held > 0 && second.held * 2 <= kSearchSample);
    const quint32 wanted = (1u << order[0]) | (narrows ? 1u << order[1] : 0u);
    const long long heldBoth = std::count_if(holds.begin(), holds.end(), [&](quint32 b) { return (b & wanted) == wanted; });
    // Held that often in the sample (a tenth of a million documents), the candidates are
    // surely far more than are worth reading one by one.
    const bool many = heldBoth * last >= 20LL * kCommonSearch * kSearchSample;
    if (!narrows) return SearchCandidates{rarest.phrase, many};
    return SearchCandidates{Json(rarest.phrase.get<std::string>() + " AND " + second.phrase.get<std::string>()), many};
}

std::optional<QString> SalesHelper::rareHolders(const Json& phrase) const
{
    // Held by many documents: reading them all through the index costs more than
    // testing every document, and the newest page is found after a few.
    const auto row = database().queryOne(
        QStringLiteral("SELECT COUNT(*) AS n, json_group_array(rowid) AS holders FROM "
                       "(SELECT rowid FROM sales_search WHERE sales_search MATCH ? LIMIT ?)"),
        {phrase, Json(kCommonSearch)});
    if (!row || row->at("n").get<long long>() >= kCommonSearch) return std::nullopt;
    return qs(row->at("holders").get<std::string>());
}

std::optional<Account> SalesHelper::accountById(const QString& id) const { return m_ledger.accountById(id); }

std::optional<Account> SalesHelper::accountByNo(const QString& accountNo) const { return m_ledger.accountByNo(accountNo); }

std::vector<std::pair<const SellItem*, double>> SalesHelper::stockedLines(const std::vector<SellItem>& lines,
                                                                          std::vector<double>* stocks) const
{
    std::vector<std::pair<QString, QString>> itemUnits;
    itemUnits.reserve(lines.size());
    for (const SellItem& line : lines) itemUnits.emplace_back(line.item, line.unit);
    std::vector<std::pair<const SellItem*, double>> out;
    try {
        const std::vector<StockLedger::Holding> holdings = m_stock.holdings(itemUnits);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // A line whose item has no primary unit keeps no stock.
            if (!holdings[i].primaryUnit) continue;
            out.emplace_back(&lines[i], holdings[i].factor);
            if (stocks) stocks->push_back(StockLedger::stockOf(holdings[i]));
        }
    } catch (const StockLedger::Refused& e) {
        throw Refused(e.what());
    }
    return out;
}

// --- checks --------------------------------------------------------------------------

Refusals SalesHelper::validateSale(const Sell& sale) const
{
    Refusals problems;
    if (sale.items.empty()) problems.push_back({RefusalCode::SaleWithoutLines});
    if (sale.total < 0) problems.push_back({RefusalCode::SaleTotalNegative});
    if (sale.cash < 0 || sale.ePayment < 0) problems.push_back({RefusalCode::PaymentNegative});
    // The sale's discount is its lines' discounts with their tax, as the checkout sums
    // them; anything else would be posted twice or not at all.
    if (std::abs(sale.discount - saleMoney(sale.items, sale.fees).discount()) >= kDiscountTolerance)
        problems.push_back({RefusalCode::SaleDiscountMismatch});

    if (sale.customer && PaymentKind::fromStored(sale.type) == PaymentKind::Delayed) {
        const auto account = accountById(*sale.customer);
        if (account && account->creditLimit > 0) {
            // What the customer owes after this sale: the balance plus the part of this
            // sale left on account.
            const double onAccount = sale.total - sale.cash - sale.ePayment;
            if (account->balance + onAccount > account->creditLimit)
                problems.push_back({RefusalCode::CreditLimitExceeded,
                                    {account->name, DoubleActions::formatCurrency(std::abs(account->balance)),
                                     DoubleActions::formatCurrency(account->creditLimit),
                                     DoubleActions::formatCurrency(sale.total)}});
        }
    }

    for (const SellItem& line : sale.items) {
        if (line.qty <= 0) problems.push_back({RefusalCode::LineQuantityNotPositive, {line.displayName()}});
        if (line.price <= 0) problems.push_back({RefusalCode::LinePriceNotPositive, {line.displayName()}});
    }
    return problems;
}

namespace {
bool maySellIntoMinus(const User& actor) { return actor.roles.contains(QStringLiteral("sellIntoMinus")); }
}  // namespace

Outcome<Done> SalesHelper::checkStockAvailability(const User& actor, const std::vector<SellItem>& lines) const
{
    try {
        std::vector<double> stocks;
        const auto stocked = stockedLines(lines, &stocks);
        if (Refusals shortages = shortagesOf(stocked, stocks, maySellIntoMinus(actor)); !shortages.empty())
            return shortages;
        return Done{};
    } catch (const Refused& e) {
        return e.refusal;
    }
}

Refusals SalesHelper::shortagesOf(const std::vector<std::pair<const SellItem*, double>>& stocked,
                                  const std::vector<double>& stocks, bool mayGoNegative)
{
    // Lines of one item are summed (in primary units) before the comparison, so that two
    // lines cannot each pass against the whole stock.
    struct Need {
        const SellItem* first = nullptr;
        double firstFactor = 1;
        double stock = 0;
        double need = 0;
    };
    std::vector<QString> order;
    QHash<QString, Need> needs;
    for (std::size_t i = 0; i < stocked.size(); ++i) {
        const auto& [line, factor] = stocked[i];
        auto it = needs.find(line->item);
        if (it == needs.end()) {
            it = needs.insert(line->item, Need{line, factor, stocks[i], 0});
            order.push_back(line->item);
        }
        it->need += line->qty * factor;
    }

    Refusals shortages;
    for (const QString& itemId : order) {
        const Need& n = needs[itemId];
        if (n.need <= n.stock || mayGoNegative) continue;
        const SellItem& line = *n.first;
        shortages.push_back({RefusalCode::InsufficientStock,
                             {line.name, fixedDecimals(n.stock / n.firstFactor, 2),
                              fixedDecimals(n.need / n.firstFactor, 2), line.unitName}});
    }
    return shortages;
}

// --- posting -------------------------------------------------------------------------

Sell SalesHelper::settledFigures(const Sell& sale)
{
    Sell settled = sale;
    const SaleMoney money = saleMoney(sale.items, sale.fees);
    // A total other than what the lines and fees come to stays as given, in cents
    // (validateSale refuses it).
    settled.total = totalOfLines(sale, money) ? money.total() : roundMoney(sale.total);
    settled.tax = money.tax();
    settled.discount = money.discount();
    const Payments paid = settledPayments(sale.cash, sale.ePayment, sale.total, settled.total);
    settled.cash = paid.cash;
    settled.ePayment = paid.ePayment;
    if (sale.paid) settled.paid = roundMoney(*sale.paid);
    return settled;
}

void SalesHelper::moveLinesStock(const std::vector<std::pair<const SellItem*, double>>& lines, const QString& type,
                                 const QString& reference, const std::function<QString(const SellItem&)>& notes,
                                 const QString& user, const DateTime& createdAt,
                                 SqliteDatabase::Transaction& transaction)
{
    std::vector<StockLedger::Move> moves;
    moves.reserve(lines.size());
    for (const auto& [line, factor] : lines)
        moves.push_back({StockMovement{.itemUnit = line->item,
                                       .type = type,
                                       .quantity = line->qty,
                                       .priceAtTransaction = line->price / factor,
                                       .reference = reference,
                                       .notes = notes(*line),
                                       .user = user,
                                       .createdAt = createdAt},
                         factor});
    const auto moved = m_stock.moveStocksInTxn(moves, transaction);
    for (std::size_t i = 0; i < moved.size(); ++i)
        if (!moved[i]) throw Refused("The stock movement of " + lines[i].first->name.toStdString() + " was refused");
}

void SalesHelper::postEntry(JournalEntry entry, SqliteDatabase::Transaction& transaction)
{
    entry.id = BsonId::generate();
    m_journal.writeDocumentEntryInTxn(entry, transaction);
}

std::vector<SellItem> SalesHelper::insertLines(const QString& documentId, const std::vector<SellItem>& lines)
{
    // Lines taken over from an open table order (or copied from a sale) still carry the
    // ids of stored lines; the document's lines are rows of their own.
    Json carried = Json::array();
    for (const SellItem& line : lines)
        if (line.id) carried.push_back(ss(*line.id));
    QSet<QString> taken;
    if (!carried.empty()) {
        for (const Json& row : database().query(
                 QStringLiteral("SELECT id FROM sales_items WHERE id IN (SELECT value FROM json_each(?))"), {carried}))
            taken.insert(qs(row["id"].get<std::string>()));
    }
    std::vector<SellItem> written;
    written.reserve(lines.size());
    for (SellItem line : lines) {
        if (line.id && taken.contains(*line.id)) line.id.reset();
        const Json row = line.toMap(documentId);
        database().insert(kLines, row);
        written.push_back(SellItem::fromMap(row));
    }
    return written;
}

bool SalesHelper::choosesDiscountFee(const std::vector<SellFee>& fees) const
{
    for (const SellFee& fee : fees) {
        if (!fee.isDiscount) continue;
        if (fee.feeDefinitionId.isEmpty()) return true;
        const auto row = database().queryOne(QStringLiteral("SELECT autoApply FROM fee_definitions WHERE id = ?"),
                                             {jText(fee.feeDefinitionId)});
        if (!row || !Read::widestFlag(*row, "autoApply", false)) return true;
    }
    return false;
}

bool SalesHelper::feesNeedEditRight(const std::vector<SellFee>& fees) const
{
    if (choosesDiscountFee(fees)) return true;
    for (const Json& row : database().query(QStringLiteral("SELECT * FROM fee_definitions"), {})) {
        const FeeDefinition definition = FeeDefinition::fromMap(row);
        if (!FeeDefinitionHelper::onEveryInvoice(definition) || !definition.id) continue;
        if (std::none_of(fees.begin(), fees.end(),
                         [&](const SellFee& fee) { return fee.feeDefinitionId == *definition.id; }))
            return true;
    }
    return false;
}

Outcome<Sell> SalesHelper::createSale(const User& actor, const Sell& given, const std::optional<QString>& openOrderId)
{
    if (auto refused = missingRole(actor, {QStringLiteral("sell")})) return *refused;
    // A discount fee, or an every-invoice fee left out, is a discount: the sale editors' alone.
    if (feesNeedEditRight(given.fees))
        if (auto refused = missingRole(actor, {QStringLiteral("sellEdit")})) return *refused;
    Sell sale = given;
    sale.user = idText(actor.id);
    sale.userName = actor.name;
    if (Refusals problems = validateSale(sale); !problems.empty()) return problems;
    if (auto refused = refusedValues(kSales, idText(sale.id), RecordValues::sale(sale))) return *refused;
    if (auto refused = refusedFileGone()) return *refused;
    if (auto refused = refusedInClosedPeriod(sale.createdAt)) return *refused;
    // Its total is what its lines and fees come to (settledFigures): any other would not
    // balance its entry.
    if (!totalOfLines(sale, saleMoney(sale.items, sale.fees))) return Refusal{RefusalCode::SaleTotalMismatch};

    try {
        // The stock is checked in the sale's transaction: nothing can come between the
        // check and the write.
        SqliteDatabase::Transaction tx(database());
        std::vector<double> stocks;
        const auto stocked = stockedLines(sale.items, &stocks);
        if (Refusals shortages = shortagesOf(stocked, stocks, maySellIntoMinus(actor)); !shortages.empty())
            return shortages;
        using Counter = DocumentCounters::Counter;
        const DocumentCounters::Numbers numbers = m_counters.take({Counter::Sell, Counter::JournalEntry});

        Json row = settledFigures(sale).toMap();
        const QString id = rowId(row);
        row["invoiceNo"] = ss(numbers.sell);
        stampWrite(row);

        Sell stored = Sell::fromMap(row);
        stored.items = insertLines(id, sale.items);
        for (const SellFee& fee : sale.fees) {
            const Json feeRow = fee.toMap(id);
            database().insert(QStringLiteral("sell_fees"), feeRow);
            stored.fees.push_back(SellFee::fromMap(feeRow));
        }
        const QString notesHead =
            QStringLiteral("Sale to ") +
            (sale.customerName && !sale.customerName->isEmpty() ? *sale.customerName : QStringLiteral("Walk-in customer"));
        moveLinesStock(
            stocked, QStringLiteral("OUT"), QStringLiteral("Sale ") + numbers.sell,
            [&](const SellItem& line) { return notesHead + QStringLiteral(" (") + line.unitName + QLatin1Char(')'); },
            sale.user, sale.createdAt, tx);

        postEntry(saleEntry(stored, stored.fees, numbers.journalEntry), tx);
        // The document's own row goes in last: its trigger writes the full-text search
        // table, and from then on SQLite has that table write out its pending terms at
        // every savepoint and statement of the transaction, once per line.
        database().insert(kSales, row);
        if (openOrderId && !openOrderId->isEmpty()) removeOpenOrder(*openOrderId);
        announce(kSales, idText(stored.id), RecordOp::Create);
        tx.commit();
        return stored;
    } catch (const JournalEntryRefused& e) {
        reportBusinessLogicError(QString::fromUtf8(e.what()));
        return Refusal{RefusalCode::DocumentNotPosted, {QString::fromUtf8(e.what())}};  // rolled back whole
    } catch (const Refused& e) {
        reportBusinessLogicError(QString::fromUtf8(e.what()));
        return e.refusal;  // rolled back whole
    }
}

Outcome<JournalEntry> SalesHelper::buildSaleJournalEntry(const Sell& sale, const std::vector<SellFee>& fees,
                                                         const QString& serialNo) const
{
    try {
        return saleEntry(sale, fees, serialNo);
    } catch (const Refused& e) {
        return e.refusal;
    }
}

JournalEntry SalesHelper::saleEntry(const Sell& sale, const std::vector<SellFee>& fees, const QString& serialNo) const
{
    const auto revenue = accountByNo(QString::fromLatin1(FixedAccountNo::salesRevenue));
    if (!revenue) throw Refused::missingAccount(FixedAccountNo::salesRevenue);
    const auto discountAccount = accountByNo(QString::fromLatin1(FixedAccountNo::cartDiscount));
    const auto cash = accountByNo(QString::fromLatin1(FixedAccountNo::cash));
    const auto ePayment = accountByNo(QString::fromLatin1(FixedAccountNo::ePayment));
    const auto vat = accountByNo(QString::fromLatin1(FixedAccountNo::vat));

    // The lines in cents as the receipt prints them (the sale's total is their sum, with
    // the fees), so that the entry balances and the revenue and VAT posted are the rows
    // printed. Revenue is credited before the lines' discounts, which are debited before
    // tax to the discount account once; the tax they took off never reaches the VAT
    // account.
    const LineMoney money = linesMoney(sale.items);
    const double lineDiscounts = money.discount();
    std::vector<JournalEntryLine> lines;
    // Each part paid now is noted by the kind that pays it.
    if (cash && worthPosting(sale.cash))
        lines.push_back(entryLineFor(*cash, sale.cash, true, PaymentKind(PaymentKind::Cash).stored()));
    if (ePayment && worthPosting(sale.ePayment))
        lines.push_back(entryLineFor(*ePayment, sale.ePayment, true, PaymentKind(PaymentKind::EPayment).stored()));
    const double receivable = roundMoney(sale.total - sale.cash - sale.ePayment);
    if (receivable > 0.005) {
        std::optional<Account> customer = sale.customer ? accountById(*sale.customer) : std::nullopt;
        if (!customer) customer = accountByNo(QString::fromLatin1(FixedAccountNo::customers));
        if (customer) lines.push_back(entryLineFor(*customer, receivable, true, QStringLiteral("AR")));
    }
    if (discountAccount && worthPosting(lineDiscounts))
        lines.push_back(entryLineFor(*discountAccount, lineDiscounts, true, QStringLiteral("Cart discount")));

    const auto feeLines = [&](bool discounts, bool debit) {
        for (const SellFee& fee : fees) {
            if (fee.isDiscount != discounts) continue;
            const auto account = accountById(fee.accountId);
            // A fee saved before its account became a heading, or pushed so, posts nowhere.
            if (account && account->isPrimary) {
                Refused e("The fee " + fee.name.toStdString() + " posts to the heading " + account->name.toStdString());
                e.refusal = {RefusalCode::FeeAccountIsHeading, {fee.name, account->name}};
                throw e;
            }
            const double amount = roundMoney(fee.amount), tax = roundMoney(fee.tax);
            if (account && worthPosting(amount)) lines.push_back(entryLineFor(*account, amount, debit, fee.name));
            if (vat && worthPosting(tax)) lines.push_back(entryLineFor(*vat, tax, debit, fee.name + QStringLiteral(" VAT")));
        }
    };
    feeLines(true, true);

    if (worthPosting(money.grossNet))
        lines.push_back(entryLineFor(*revenue, money.grossNet, false, QStringLiteral("Items revenue")));
    if (vat && worthPosting(money.tax)) lines.push_back(entryLineFor(*vat, money.tax, false, QStringLiteral("Items VAT")));
    feeLines(false, false);

    JournalEntry entry;
    entry.serialNo = serialNo;
    entry.createdAt = sale.createdAt;
    entry.date = sale.createdAt;
    entry.type = QStringLiteral("sale");
    entry.sourceType = QStringLiteral("Sell");
    entry.sourceId = sale.id;
    entry.user = sale.user;
    entry.userName = sale.userName;
    entry.note = QStringLiteral("Sale ") + sale.invoiceNo;
    entry.lines = std::move(lines);
    entry.syncStatus = 0;
    return entry;
}

}  // namespace korval
