// The general ledger over 1,000,000 postings (500,000 journal entries of two lines) on
// 2,000 accounts, one of which holds 100,000 lines: every account's figures for a year
// (goal 500 ms), a part of 1,000 lines of the big account with the balance it starts
// from (goal 20 ms), and that part written as its detailed document of about 40 pages
// (goal 1 s); each beside bare SQLite statements or bare QPainter doing the same work.
#include "bench/bench_support.h"
#include "bench/raw_documents.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_pos/services/helpers/statements/general_ledger_book.h"
#include "korval_shared/documents/statements/general_ledger_documents.h"

#include <QGuiApplication>

#include <stdexcept>
#include <string>

namespace {

using namespace korval;
using korval::bench::Statement;

constexpr int kAccounts = 2000;
constexpr qint64 kBigLines = 100000;
const QString kBig = QStringLiteral("acc-0000");
const LedgerRange kYear = LedgerRange::days(QDate(2024, 1, 1), QDate(2024, 12, 31));
const GeneralLedgerPeriod kPeriod{QDate(2024, 1, 1), QDate(2024, 12, 31)};

// An entry a minute from 2024-01-01; every fifth debits the big account, the others
// spread over the rest.
DatabaseService& ledgerShop()
{
    return korval::bench::sharedStore([](DatabaseService& service) {
        service.database().executeScript(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 2000)"
            " INSERT INTO accounts (id, name, accountNo, isGeneral, isPrimary, type, subType, balance, creditLimit, lastModified)"
            " SELECT printf('acc-%04d', i), 'Account ' || i, printf('1%04d', i), 0, 0,"
            "  CASE WHEN i % 2 = 0 THEN 'debtor' ELSE 'creditor' END, 'budget', 0, 0, '2024-01-01T00:00:00.000' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500000)"
            " INSERT INTO journal_entries (id, serialNo, date, type, user, userName, note, createdAt)"
            " SELECT printf('%013x%011d', 1099511627776 + i, i), printf('%09d', i),"
            "  strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', printf('+%d minutes', i)), 'manual', 'u0', 'Keeper', NULL,"
            "  strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', printf('+%d minutes', i)) FROM n;"
            "INSERT INTO journal_entry_lines (id, journalEntryId, accountId, accountNo, accountName, debit, credit)"
            " SELECT e.id || '-d', e.id, CASE WHEN e.rowid % 5 = 0 THEN 'acc-0000' ELSE printf('acc-%04d', 1 + e.rowid % 1999) END,"
            "  '', '', 10 + e.rowid % 90, 0 FROM journal_entries e ORDER BY e.rowid;"
            "INSERT INTO journal_entry_lines (id, journalEntryId, accountId, accountNo, accountName, debit, credit)"
            " SELECT e.id || '-c', e.id, printf('acc-%04d', 1 + (e.rowid * 7) % 1999), '', '', 0, 10 + e.rowid % 90"
            " FROM journal_entries e ORDER BY e.rowid;"));
    });
}

std::vector<Account>& chart()
{
    static std::vector<Account>& accounts = [] () -> std::vector<Account>& {
        ledgerShop().ledger().reloadAccounts();
        return ledgerShop().ledger().accounts();
    }();
    return accounts;
}

GeneralLedgerBook& book()
{
    static GeneralLedgerBook b(ledgerShop().database(), *ledgerShop().ledgerReader);
    return b;
}

const GeneralLedgerAccount& bigAccount()
{
    static const GeneralLedgerAccount big = [] {
        const auto all = book().accounts(chart(), kYear);
        if (all.size() != kAccounts || all.front().accountId != kBig || all.front().lineCount != kBigLines)
            throw std::runtime_error("unexpected ledger shop");
        return all.front();
    }();
    return big;
}

// The part starting at line `offset` + 1 of the big account.
GeneralLedgerPart bigPart(qint64 offset) { return book().part({bigAccount()}, chart(), kYear, offset); }

void BM_LedgerAccounts(benchmark::State& state)
{
    bigAccount();
    for (auto _ : state) {
        const auto all = book().accounts(chart(), kYear);
        if (all.size() != kAccounts) throw std::runtime_error("unexpected accounts");
        benchmark::DoNotOptimize(all.data());
    }
}

// Arguments: where the part starts; whether the page has just loaded (the runs of 1,000
// that parts start from are read first) or is paging on.
void BM_LedgerPart(benchmark::State& state)
{
    bigAccount();
    const bool fresh = state.range(1) != 0;
    for (auto _ : state) {
        if (fresh) book().forgetPartStarts();
        const GeneralLedgerPart part = bigPart(state.range(0));
        if (part.sections.size() != 1 || part.sections[0].lines.size() != GeneralLedgerPart::kLinesPerPart)
            throw std::runtime_error("unexpected part");
        benchmark::DoNotOptimize(part.sections.data());
    }
}

void BM_LedgerPartWritten(benchmark::State& state)
{
    const GeneralLedgerPart part = bigPart(50000);
    const QByteArray font = pdf::bundledFont(pdf::BundledFont::Regular);
    int pages = 0;
    for (auto _ : state) {
        pdf::Document doc = GeneralLedgerDocuments::detailed(font, kPeriod, part);
        const QByteArray bytes = doc.toPdf();
        pages = doc.pageCount();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["pages"] = pages;
}

// --- the same work bare ------------------------------------------------------------------

const char* const kOrder = " ORDER BY date, serialNo, kind, lineRow";

void BM_RawLedgerAccounts(benchmark::State& state)
{
    sqlite3* db = ledgerShop().database().handle();
    Statement accounts(db, "SELECT * FROM accounts");
    Statement before(db, "SELECT accountId, SUM(debit), SUM(credit) FROM ledger_postings WHERE date < ?1 GROUP BY accountId");
    Statement within(db, "SELECT accountId, SUM(debit), SUM(credit) FROM ledger_postings"
                         " WHERE date >= ?1 AND date < ?2 GROUP BY accountId");
    Statement counts(db, "SELECT a.id, (SELECT COUNT(*) FROM ledger_postings p WHERE p.accountId = a.id"
                         " AND p.date >= ?1 AND p.date < ?2) FROM accounts a");
    for (auto _ : state) {
        before.bind(1, jText(kYear.from));
        for (Statement* s : {&within, &counts}) {
            s->bind(1, jText(kYear.from));
            s->bind(2, jText(kYear.to));
        }
        if (accounts.drain() != kAccounts || within.drain() != kAccounts || counts.drain() != kAccounts)
            throw std::runtime_error("unexpected raw accounts");
        before.drain();
    }
}

void BM_RawLedgerPart(benchmark::State& state)
{
    sqlite3* db = ledgerShop().database().handle();
    // The account's postings after a key (the date bound alone would be entered instead).
    const std::string after = " WHERE accountId = ?1 AND (date, serialNo, kind, lineRow) > (?2, ?3, ?4, ?5) AND date < ?6";
    Statement opening(db, "SELECT SUM(debit), SUM(credit) FROM ledger_postings WHERE accountId = ?1 AND date < ?2");
    Statement runSums(db, "SELECT SUM(debit), SUM(credit), COUNT(*) FROM (SELECT debit, credit FROM ledger_postings" + after +
                              kOrder + " LIMIT 1000)");
    Statement runEnd(db, "SELECT date, serialNo, kind, lineRow FROM ledger_postings" + after + kOrder + " LIMIT 1 OFFSET 999");
    Statement lines(db, "SELECT p.*, COALESCE(NULLIF(l.note, ''), e.note) FROM (SELECT * FROM ledger_postings" + after +
                            kOrder + " LIMIT 1000) p LEFT JOIN journal_entry_lines l ON l.rowid = p.lineRow"
                            " LEFT JOIN journal_entries e ON e.id = p.sourceId ORDER BY p.date, p.serialNo, p.kind, p.lineRow");
    Statement others(db, "SELECT sourceId, accountId FROM ledger_postings WHERE kind = 0 AND sourceId IN (" +
                             korval::bench::placeholders(1000) + ") ORDER BY sourceId, lineRow");
    const auto bindAfter = [](Statement& s, const std::vector<std::string>& key) {
        s.bind(1, jText(kBig));
        s.bind(2, Json(key[0]));
        s.bind(3, Json(key[1]));
        s.bind(4, Json(static_cast<std::int64_t>(std::stoll(key[2]))));
        s.bind(5, Json(static_cast<std::int64_t>(std::stoll(key[3]))));
        s.bind(6, jText(kYear.to));
    };
    const qint64 offset = state.range(0);
    const bool fresh = state.range(1) != 0;
    // Where the part starts: run after run of 1,000, each from the end of the one before.
    const auto startOf = [&] {
        std::vector<std::string> key{kYear.from.toStdString(), "", "0", "0"};
        for (qint64 run = 0; run < offset / 1000; ++run) {
            bindAfter(runSums, key);
            runSums.drain();
            bindAfter(runEnd, key);
            if (sqlite3_step(runEnd.stmt) != SQLITE_ROW) throw std::runtime_error("no run");
            for (int c = 0; c < 4; ++c) key[std::size_t(c)] = reinterpret_cast<const char*>(sqlite3_column_text(runEnd.stmt, c));
            sqlite3_reset(runEnd.stmt);
        }
        return key;
    };
    std::vector<std::string> key = startOf();
    for (auto _ : state) {
        if (fresh) key = startOf();
        opening.bind(1, jText(kBig));
        opening.bind(2, jText(kYear.from));
        opening.drain();
        bindAfter(lines, key);
        const std::vector<std::string> ids = lines.drainKeeping(lines.column("sourceId"));
        if (ids.size() != GeneralLedgerPart::kLinesPerPart) throw std::runtime_error("unexpected raw part");
        others.bindAll(ids, 1000);
        if (others.drain() != 2000) throw std::runtime_error("unexpected raw entries");
    }
}

// The same rows drawn by QPainter on a QPdfWriter: a heading, then 25 rows of six cells
// a page, framed.
void BM_RawLedgerPartWritten(benchmark::State& state)
{
    const GeneralLedgerPart part = bigPart(50000);
    const QString family = bench::raw::family(pdf::bundledFont(pdf::BundledFont::Regular));
    const auto& lines = part.sections[0].lines;
    int pages = 0;
    for (auto _ : state) {
        std::vector<bench::raw::Page> sheets;
        for (std::size_t i = 0; i < lines.size(); i += 25) {
            bench::raw::Page page{.size = pdf::kA4};
            bench::raw::Column column(family, 56.7, pdf::kA4.width() - 113.4, 56.7);
            column.row(page, {{QStringLiteral("دفتر الأستاذ العام"), 1, 20}});
            for (std::size_t j = i; j < std::min(lines.size(), i + 25); ++j) {
                const GeneralLedgerLine& l = lines[j];
                column.row(page,
                           {{GeneralLedgerDocuments::amountText(l.balanceCents), 1.0 / 7, 10},
                            {l.creditCents ? GeneralLedgerDocuments::amountText(l.creditCents) : QString(), 1.0 / 7, 10},
                            {l.debitCents ? GeneralLedgerDocuments::amountText(l.debitCents) : QString(), 1.0 / 7, 10},
                            {l.reference, 1.0 / 7, 10},
                            {GeneralLedgerDocuments::narration(l), 2.0 / 7, 10},
                            {l.date, 1.0 / 7, 10}},
                           true, 4);
            }
            sheets.push_back(std::move(page));
        }
        const QByteArray bytes = bench::raw::write(sheets, family, {});
        pages = int(sheets.size());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["pages"] = pages;
}

void timed(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true); }

}  // namespace

BENCHMARK(BM_LedgerAccounts)->Apply(timed);
BENCHMARK(BM_RawLedgerAccounts)->Apply(timed);
// Where the part starts in the big account's 100,000 lines; 1: just after a load.
BENCHMARK(BM_LedgerPart)->ArgsProduct({{0, 50000, 99000}, {0, 1}})->Apply(timed);
BENCHMARK(BM_RawLedgerPart)->ArgsProduct({{0, 50000, 99000}, {0, 1}})->Apply(timed);
BENCHMARK(BM_LedgerPartWritten)->Apply(timed);
BENCHMARK(BM_RawLedgerPartWritten)->Apply(timed);

int main(int argc, char** argv) { return korval::bench::runBenchmarks<QGuiApplication>(argc, argv); }
