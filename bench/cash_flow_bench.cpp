// The cash-flow statement of a year of 100,000 and of 1,000,000 postings, beside a bare
// read of the same documents and the same items, with the memory each takes at its peak.
// The shop: cash sales (a tenth of them with a discount line), sales on credit, cash and
// bank purchases, expense vouchers and compound payments split over three expenses, in
// the proportions of a busy shop, each document on its own minute of 2025.
//
// Measured 2026-12-17, pinned to two cores, medians of 5 interleaved repetitions, load
// 4.7-4.8 (shops built by an earlier run): 100,000 postings 79.4 ms against bare 68.4
// (1.16x), peak 80 MB (bare 37); 1,000,000 postings 934 ms against bare 766 (1.22x),
// peak 106 MB (bare 82). Before, at 1M: 3.4 s against 0.88 s bare and 1.09 GB.
#include "bench/bench_support.h"
#include "bench/shop_files.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_pos/services/helpers/statements/cash_flow_statement.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace korval;
using korval::bench::Statement;

// The chart: the cash group with the till and the bank, customers, VAT, sales with
// their discount, purchases, five expenses and the capital.
struct ChartRow {
    const char* no;
    const char* name;
    const char* type;
    const char* subType;
    const char* parent;
};
// Account numbers grow from their parent's (12101 under 121 under 12). The bare read finds the
// cash accounts by the prefixes 121 and 122, so a cash account added here must keep to them.
constexpr ChartRow kChart[] = {
    {"1", "Assets", "debtor", "budget", nullptr},         {"12", "Current assets", "debtor", "budget", "1"},
    {"121", "Cash", "debtor", "cash", "12"},             {"12101", "Till", "debtor", "cash", "121"},
    {"12102", "Bank", "debtor", "bank", "121"},          {"125", "Customers", "debtor", "customer", "12"},
    {"12501", "Customer A", "debtor", "customer", "125"}, {"12502", "Customer B", "debtor", "customer", "125"},
    {"2", "Liabilities", "creditor", "budget", nullptr}, {"21", "Current liabilities", "creditor", "budget", "2"},
    {"216", "VAT", "creditor", "budget", "21"},          {"3", "Equity", "creditor", "capital", nullptr},
    {"31", "Capital", "creditor", "capital", "3"},       {"4", "Revenue", "creditor", "trading", nullptr},
    {"42", "Sales", "creditor", "trading", "4"},         {"421", "Goods sold", "creditor", "trading", "42"},
    {"423", "Sales discount", "debtor", "trading", "42"}, {"5", "Expenses", "debtor", "profits_and_losses", nullptr},
    {"51", "General expenses", "debtor", "profits_and_losses", "5"},
    {"511", "Salaries", "debtor", "profits_and_losses", "51"},
    {"512", "Rent", "debtor", "profits_and_losses", "51"},
    {"513", "Electricity", "debtor", "profits_and_losses", "51"},
    {"514", "Telecoms", "debtor", "profits_and_losses", "51"},
    {"515", "Petty expenses", "debtor", "profits_and_losses", "51"},
    {"54", "Purchases", "debtor", "trading", "5"},       {"541", "Goods bought", "debtor", "trading", "54"},
};

// A 24-character id made from the account number, zeros filling the middle: "12101" gets 15 of
// them after "64a0". The number may have at most 20 characters, or the count of zeros would wrap
// around.
std::string idOf(const char* no) { return std::string("64a0") + std::string(20 - std::strlen(no), '0') + no; }

// Writes documents until the postings reach `postings`.
void writeCashShop(const QString& path, long long postings)
{
    { auto service = DatabaseService::openAt(path); }
    // The service just opened and closed leaves the tables that the INSERTs below write to; it is
    // gone before this second connection starts.
    bench::BulkConnection bulk(path);
    sqlite3* db = bulk.db;
    // One transaction around the whole shop; otherwise each INSERT would be committed by itself.
    bench::sqlOrThrow(db, "BEGIN");
    {
        // ?4 fills both isGeneral and isPrimary, so an account without a parent gets 1 in both and
        // the others 0.
        Statement account(db, "INSERT INTO accounts (id, name, accountNo, isGeneral, isPrimary, type, subType, parentNo, "
                              "balance, creditLimit, lastModified) VALUES (?1, ?2, ?3, ?4, ?4, ?5, ?6, ?7, 0, 0, "
                              "'2024-01-01T00:00:00.000')");
        for (const ChartRow& a : kChart) {
            account.bind(1, Json(idOf(a.no)));
            account.bind(2, Json(std::string(a.name)));
            account.bind(3, Json(std::string(a.no)));
            account.bind(4, Json(a.parent ? 0 : 1));
            account.bind(5, Json(std::string(a.type)));
            account.bind(6, Json(std::string(a.subType)));
            account.bind(7, a.parent ? Json(std::string(a.parent)) : Json());
            account.run();
        }
    }
    Statement entry(db, "INSERT INTO journal_entries (id, serialNo, date, type, user, userName, createdAt) "
                        "VALUES (?1, ?2, ?3, 'manual', 'u0', 'Keeper', ?3)");
    Statement line(db, "INSERT INTO journal_entry_lines (id, journalEntryId, accountId, accountNo, accountName, debit, credit) "
                       "VALUES (?1, ?2, ?3, ?4, 'x', ?5, ?6)");
    // One voucher row moves its price from one account to the other, and so counts as two postings
    // in `written`.
    Statement voucher(db, "INSERT INTO bonds (id, serialNo, fromAccount, fromName, toAccount, toName, user, userName, type, "
                          "price, createdAt, lastModified) VALUES (?1, ?2, ?3, 'x', ?4, 'x', 'u0', 'Keeper', 'expense', ?5, ?6, ?6)");
    long long written = 0;
    // The capital, paid in before the year.
    voucher.bind(1, Json(std::string("b-capital")));
    // Serial zero is free for the capital because the documents of the loop start at i + 1.
    voucher.bind(2, Json(std::string("000000000")));
    voucher.bind(3, Json(idOf("31")));
    voucher.bind(4, Json(idOf("12101")));
    voucher.bind(5, Json(50000.0));
    voucher.bind(6, Json(std::string("2024-12-01T09:00:00.000")));
    voucher.run();
    written += 2;
    const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
    // Documents are written whole, so the total can pass `postings` by up to three: a four-line
    // document may start when one posting is wanting.
    for (long long i = 0; written < postings; ++i) {
        const std::string id = QStringLiteral("65%1").arg(i, 22, 10, QLatin1Char('0')).toStdString();
        const std::string serial = QStringLiteral("%1").arg(i + 1, 9, 10, QLatin1Char('0')).toStdString();
        // Documents spread over the year, whatever their number.
        const std::string date = start.addSecs(i * 365LL * 86400 / (postings / 3 + 1))
                                     .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
        // Amounts run from 10.00 to 99.99 and are kept in whole cents, so debits and credits
        // balance exactly. For i = 10 the base is 1370 and the VAT 205, the fraction dropped.
        const long long base = 1000 + (i * 37) % 9000;  // cents
        const long long vat = base * 15 / 100;
        // Ten documents make 31 postings, a little over the three per document that the date step
        // above counts on. That keeps the last one inside the year: 100,000 postings are about
        // 32,260 documents, while the step leaves room for 33,334.
        const int kind = int(i % 10);
        if (kind == 8) {  // an expense paid from the till
            voucher.bind(1, Json(id));
            voucher.bind(2, Json(serial));
            voucher.bind(3, Json(idOf("12101")));
            // i % 20 tells one round of ten from the next, so the same kind of document alternates
            // between two accounts: i = 8 goes to 513, i = 18 to 515.
            voucher.bind(4, Json(idOf(i % 20 < 10 ? "513" : "515")));
            voucher.bind(5, Json(double(base) / 100));
            voucher.bind(6, Json(date));
            voucher.run();
            written += 2;
            continue;
        }
        std::vector<std::tuple<const char*, long long, long long>> lines;
        switch (kind) {
        case 6:  // on credit
            // No line touches cash, so the statement must pass over this document.
            lines = {{i % 20 < 10 ? "12501" : "12502", base + vat, 0}, {"421", 0, base}, {"216", 0, vat}};
            break;
        case 7:  // a purchase, from the till or the bank
            lines = {{"541", base, 0}, {"216", vat, 0}, {i % 20 < 10 ? "12101" : "12102", 0, base + vat}};
            break;
        case 9:  // a compound payment
            // The last share is what the first two leave, so halving loses no cent: 1333 is split
            // into 666, 333 and 334.
            lines = {{"12101", 0, base}, {"511", base / 2, 0}, {"513", base / 4, 0}, {"514", base - base / 2 - base / 4, 0}};
            break;
        default:  // a cash sale, a tenth with a discount
            // Taken when i is a multiple of ten. For i = 10 the till gets 1370 + 205 - 137 = 1438,
            // and with the discount of 137 the debits make 1575, as do the credits 1370 and 205.
            if (i % 10 == 0) lines = {{"12101", base + vat - base / 10, 0}, {"423", base / 10, 0}, {"421", 0, base}, {"216", 0, vat}};
            else lines = {{"12101", base + vat, 0}, {"421", 0, base}, {"216", 0, vat}};
        }
        entry.bind(1, Json(id));
        entry.bind(2, Json(serial));
        entry.bind(3, Json(date));
        entry.run();
        int j = 0;
        for (const auto& [no, debit, credit] : lines) {
            line.bind(1, Json(id + "-" + std::to_string(j++)));
            line.bind(2, Json(id));
            line.bind(3, Json(idOf(no)));
            line.bind(4, Json(std::string(no)));
            // Cents become currency units only here, on their way into the table.
            line.bind(5, Json(double(debit) / 100));
            line.bind(6, Json(double(credit) / 100));
            line.run();
        }
        written += long(lines.size());
    }
    bench::sqlOrThrow(db, "COMMIT");
    bulk.finish();
}

// Opens each size of shop once and keeps it until the program ends. The map is never freed, so the
// references handed out stay good across benchmarks and repetitions.
DatabaseService& cashShop(long long postings)
{
    static auto* services = new std::map<long long, std::unique_ptr<DatabaseService>>;
    auto& service = (*services)[postings];
    if (!service) {
        service = DatabaseService::openAt(bench::cachedShop(QStringLiteral("cashflow"), postings, [postings](const QString& path) {
            writeCashShop(path, postings);
        }));
        service->ledger().reloadAccounts();  // as the application's start does
    }
    return *service;
}

const LedgerRange k2025 = LedgerRange::days(QDate(2025, 1, 1), QDate(2025, 12, 31));

// What both sides must agree on.
struct Figures {
    // Compared by count and totals, not item by item. The bare read fills byActivity by the
    // enumerator's value and figuresOf by position, so the two agree only while Operating,
    // Investing and Financing count 0, 1, 2.
    std::size_t items = 0;
    std::array<qint64, 3> byActivity{};
    qint64 beginning = 0, ending = 0;
    bool operator==(const Figures&) const = default;
};

Figures figuresOf(const CashFlowContent& c)
{
    return {c.items.size(),
            {c.total(CashActivity::Operating), c.total(CashActivity::Investing), c.total(CashActivity::Financing)},
            c.beginningCash,
            c.endingCash};
}

// --- bare ----------------------------------------------------------------------------------

// The same statement with bare statements: the cash accounts, their sums before and
// through the year, then the year's postings in date order, each document with a cash
// line summed by account and split over the accounts on the other side of the cash.
class RawCashFlow {
public:
    // Both statements are prepared once and run again by each read(). m_documents numbers its
    // parameters from ?2, which is why read() binds 2 and 3 and leaves 1 alone.
    explicit RawCashFlow(sqlite3* db)
        : m_db(db),
          m_sums(db, "SELECT SUM(debit) - SUM(credit) FROM ledger_postings WHERE accountId IN (SELECT value FROM json_each(?1)) "
                     "AND date < ?2"),
          // The year along the date index; a document's postings follow each other there
          // when no two documents share a moment, as in this shop.
          m_documents(db, "SELECT date, sourceId, kind, accountId, debit - credit FROM ledger_postings "
                          "WHERE date >= ?2 AND date < ?3 ORDER BY date")
    {
    }

    // Works in three steps: the chart with its cash accounts, the two cash balances, then one pass
    // over the year's postings that gathers each document in `moves` and turns it into items with
    // flush. range.to is the first moment after the range.
    Figures read(const LedgerRange& range)
    {
        // The chart, as the application keeps it in memory.
        std::unordered_map<std::string, Side> sides;
        // Kept in a member because the items hold pointers to the account names, and these have to
        // outlast the call.
        std::vector<Account>& chart = m_chart;
        chart.clear();
        {
            Statement accounts(m_db, "SELECT id, accountNo, parentNo, name, subType FROM accounts");
            while (sqlite3_step(accounts.stmt) == SQLITE_ROW) {
                Account a;
                a.id = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(accounts.stmt, 0)));
                a.accountNo = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(accounts.stmt, 1)));
                if (sqlite3_column_type(accounts.stmt, 2) != SQLITE_NULL)
                    a.parentNo = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(accounts.stmt, 2)));
                a.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(accounts.stmt, 3)));
                a.subType = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(accounts.stmt, 4)));
                chart.push_back(std::move(a));
            }
        }
        std::string cashIds = "[";
        // A second loop, since a pointer to a name may be taken only when the chart has stopped
        // growing: push_back can move the accounts.
        for (const Account& a : chart) {
            const bool cash = a.accountNo.startsWith(QLatin1String("121")) || a.accountNo.startsWith(QLatin1String("122"));
            sides[a.id->toStdString()] = {cash, CashFlowDocument::activityOf(a), &a.name};
            // Builds a JSON array for json_each. A length over 1 means that an id already follows
            // the bracket, so a comma goes first. Without cash accounts it stays "[]" and both
            // sums come out 0.
            if (cash) cashIds += (cashIds.size() > 1 ? ",\"" : "\"") + a.id->toStdString() + "\"";
        }
        cashIds += "]";
        Figures f;
        // These strings are bound without a copy, so they must live until the last row is read.
        const std::string from = range.from.toStdString(), to = range.to.toStdString();
        // Both balances count from the first posting ever, so the beginning holds the capital paid
        // in during December 2024.
        f.beginning = sumBefore(cashIds, from);
        f.ending = sumBefore(cashIds, to);

        sqlite3_stmt* s = m_documents.stmt;
        sqlite3_bind_text(s, 2, from.data(), int(from.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 3, to.data(), int(to.size()), SQLITE_STATIC);
        m_items.clear();
        std::string source;
        QDate date;
        // -1 means no document yet. After that it is 0 for postings of kind 0 and 1 for the
        // others, so equal source ids of the two families stay separate documents.
        int family = -1;
        std::vector<std::pair<std::string, long long>> moves;
        // Turns the gathered document into items that add up to its change in cash. A document
        // without a cash account gives none, nor does one whose cash lines cancel out, such as a
        // transfer from till to bank.
        const auto flush = [&] {
            long long net = 0;
            bool touches = false;
            for (const auto& [id, cents] : moves) {
                const bool cash = sides[id].cash;
                touches = touches || cash;
                if (cash) net += cents;
            }
            if (!touches) return;
            if (net == 0) return;
            long long allotted = 0;
            std::size_t largest = 0;
            std::vector<std::pair<const std::string*, long long>> split;
            for (const auto& [id, cents] : moves) {
                // Only accounts moving against the cash explain it. In the discounted sale of i =
                // 10 the cash is +1438, so the discount of +137 is skipped, and the goods (-1370)
                // and the VAT (-205) are kept with their signs turned.
                if (sides[id].cash || cents == 0 || (cents > 0) == (net > 0)) continue;
                // split.size() is the index the account is about to get. Of equal amounts the
                // first stays the largest.
                if (!split.empty() && std::llabs(cents) > std::llabs(split[largest].second)) largest = split.size();
                split.emplace_back(&id, -cents);
                allotted -= cents;
            }
            // Cash moved with nothing against it: the whole change becomes one operating item
            // without a counterpart.
            if (split.empty()) {
                m_items.push_back({date, nullptr, net, CashActivity::Operating});
                return;
            }
            // The largest share takes up the difference. In the same sale the shares make 1575
            // against 1438 of cash, so the goods fall by 137 to 1233, and 1233 + 205 = 1438.
            split[largest].second += net - allotted;
            // The correction can bring the largest share to zero, and such a share makes no item.
            for (const auto& [id, cents] : split)
                if (cents != 0) {
                    const Side& side = sides[*id];
                    m_items.push_back({date, side.name, cents, side.activity});
                }
        };
        while (sqlite3_step(s) == SQLITE_ROW) {
            const char* sourceId = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            const int fam = sqlite3_column_int(s, 2) == 0 ? 0 : 1;
            // A new document starts when the source or its family changes. This relies on a
            // document's postings coming one after another; if they were interleaved, it would be
            // split into several.
            if (fam != family || source != sourceId) {
                if (family >= 0) flush();
                // Copied, because SQLite's text is good only until the next step.
                source = sourceId;
                family = fam;
                const char* d = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                // Reads year, month and day at their fixed places in "2025-03-07T..."; atoi stops
                // at the dash or the T.
                date = QDate(std::atoi(d), std::atoi(d + 5), std::atoi(d + 8));
                moves.clear();
            }
            const std::string account(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
            const long long cents = sqlite3_column_int64(s, 4);
            bool merged = false;
            // Several postings to one account count as one move, so flush sees the account's net.
            // A plain search is enough for the few accounts of a document.
            for (auto& m : moves)
                if (m.first == account) {
                    m.second += cents;
                    merged = true;
                }
            if (!merged) moves.emplace_back(account, cents);
        }
        // The last document has no successor to set off its flush. With no rows at all the family
        // is still -1 and nothing is flushed.
        if (family >= 0) flush();
        // Makes the statement ready for the next read(), which binds new bounds before stepping.
        sqlite3_reset(s);
        f.items = m_items.size();
        for (const Item& item : m_items) f.byActivity[std::size_t(item.activity)] += item.cents;
        return f;
    }

private:
    // The defaults also serve an account that the chart lacks: looking it up in `sides` adds it as
    // not cash, operating and nameless.
    struct Side {
        bool cash = false;
        CashActivity activity = CashActivity::Operating;
        const QString* name = nullptr;
    };
    struct Item {
        QDate date;
        const QString* counterpart;
        long long cents;
        CashActivity activity;
    };
    // The aggregate gives one row even when nothing matches; its NULL then reads as 0. The reset
    // comes before the return because the bound texts belong to the caller.
    long long sumBefore(const std::string& cashIds, const std::string& before)
    {
        sqlite3_bind_text(m_sums.stmt, 1, cashIds.data(), int(cashIds.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_sums.stmt, 2, before.data(), int(before.size()), SQLITE_STATIC);
        sqlite3_step(m_sums.stmt);
        const long long sum = sqlite3_column_int64(m_sums.stmt, 0);
        sqlite3_reset(m_sums.stmt);
        return sum;
    }

    sqlite3* m_db;
    Statement m_sums;
    Statement m_documents;
    std::vector<Item> m_items;
    std::vector<Account> m_chart;
};

// Stops the run unless both sides find the same, non-empty statement, since times for different
// results could not be compared. A shop is marked only after it passes, and once marked it is not
// read again.
void checkSame(DatabaseService& shop)
{
    static std::map<const DatabaseService*, bool> checked;
    if (checked[&shop]) return;
    const Figures app = figuresOf(CashFlowStatement(shop.ledger(), *shop.ledgerReader).read(k2025));
    const Figures raw = RawCashFlow(shop.database().handle()).read(k2025);
    if (!(app == raw) || app.items == 0) {
        for (const Figures& f : {app, raw})
            std::fprintf(stderr, "items %zu operating %lld investing %lld financing %lld cash %lld to %lld\n", f.items,
                         f.byActivity[0], f.byActivity[1], f.byActivity[2], f.beginning, f.ending);
        throw std::runtime_error("the application and the bare read disagree");
    }
    checked[&shop] = true;
}

void BM_CashFlow(benchmark::State& state)
{
    DatabaseService& shop = cashShop(state.range(0));
    checkSame(shop);
    const CashFlowStatement statement(shop.ledger(), *shop.ledgerReader);
    // Made after the shop is open and checked, so that grew_MB leaves out what those took.
    const bench::PeakMemory memory;
    std::size_t items = 0;
    for (auto _ : state) {
        const CashFlowContent c = statement.read(k2025);
        items = c.items.size();
        benchmark::DoNotOptimize(c.items.data());
    }
    memory.report(state);
    state.counters["items"] = double(items);
}

void BM_RawCashFlow(benchmark::State& state)
{
    DatabaseService& shop = cashShop(state.range(0));
    checkSame(shop);
    // One reader for the whole loop: its statements stay prepared, and its vectors keep their room
    // from one read to the next.
    RawCashFlow raw(shop.database().handle());
    const bench::PeakMemory memory;
    std::size_t items = 0;
    for (auto _ : state) {
        const Figures f = raw.read(k2025);
        items = f.items;
        benchmark::DoNotOptimize(f.byActivity.data());
    }
    memory.report(state);
    state.counters["items"] = double(items);
}

void sizes(benchmark::internal::Benchmark* b)
{
    // The argument is the number of postings asked of cashShop, the same for both benchmarks so
    // that their rows can be set side by side.
    b->ArgName("postings")->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_CashFlow)->Apply(sizes);
BENCHMARK(BM_RawCashFlow)->Apply(sizes);

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }
