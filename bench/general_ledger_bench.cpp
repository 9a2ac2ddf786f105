// The general ledger over 1,000,000 postings (500,000 journal entries of two lines) on
// 2,000 accounts, one of which holds 100,000 lines: every account's figures for a year
// (goal 500 ms), a part of 1,000 lines of the big account with the balance it starts
// from (goal 20 ms at any line), and that part written as its detailed document of about
// 40 pages (goal 1 s); each beside bare SQLite statements or bare QPainter doing the same
// work by the shortest road, checked to give the same figures.
//
// The part's ratio holds at line 1 only. The application keeps blocks of the account's
// lines (their sums, stored as it reads) and starts a part far into the account from
// them; the bare part has no such blocks and sums every line before the part, so at
// lines 50,001 and 99,001 the two do different work and the bare's figures there are
// for scale, not a ratio.
//
// Measured 2026-12-17 pinned to two cores, medians of 5 runs in random order, the
// machine shared by seven builds (load 8.5-9.3, so wall ≈ 2 × CPU; CPU ms given):
//   accounts of the year                  352 ms   bare 288 (1.22×; wall 567 / 497)
//   part just after a load, blocks kept:  line 1: 9.1 ms (bare 6.2), line 50,001: 9.9 ms
//                                         (bare 28.2), line 99,001: 9.8 ms (bare 38.1)
//   part read first ever (no blocks yet): line 50,001: 30.2 ms (bare 28.2), line 99,001:
//                                         59.4 ms (bare 38.1); the blocks it stores make
//                                         every later read the one above
//   paging on:                            8.8-9.3 ms (bare 6.9-7.3)
#include "bench/bench_support.h"
#include "bench/raw_documents.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_pos/services/helpers/statements/general_ledger_book.h"
#include "korval_shared/documents/statements/general_ledger_documents.h"

#include <QGuiApplication>
#include <QHash>

#include <algorithm>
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

// Arguments: where the part starts; 0 paging on from the part before, 1 just after a
// load (the blocks of 1,000 lines the file keeps are read, the runs remembered are not),
// 2 the first read of the account ever (no blocks kept yet: they are found and stored).
void BM_LedgerPart(benchmark::State& state)
{
    bigAccount();
    const qint64 fresh = state.range(1);
    for (auto _ : state) {
        if (fresh == 2) {
            state.PauseTiming();
            ledgerShop().database().execute(QStringLiteral("DELETE FROM ledger_line_blocks"));
            state.ResumeTiming();
        }
        if (fresh != 0) book().forgetPartStarts();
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

// Each posting account's number, name, opening (in its nature), debits, credits and
// lines over the year, by number: one pass along the account index for the year, one
// for what came before it.
struct RawAccount {
    std::string accountNo, name;
    qint64 opening = 0, debit = 0, credit = 0, lines = 0;
    bool operator==(const RawAccount&) const = default;
};

std::vector<RawAccount> rawAccounts(Statement& within, Statement& before)
{
    std::vector<RawAccount> out;
    std::vector<bool> debtor;
    QHash<QByteArray, std::size_t> at;
    within.bind(1, jText(kYear.from));
    within.bind(2, jText(kYear.to));
    while (sqlite3_step(within.stmt) == SQLITE_ROW) {
        at.insert(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(within.stmt, 0))), out.size());
        out.push_back({reinterpret_cast<const char*>(sqlite3_column_text(within.stmt, 1)),
                       reinterpret_cast<const char*>(sqlite3_column_text(within.stmt, 2)), 0,
                       sqlite3_column_int64(within.stmt, 4), sqlite3_column_int64(within.stmt, 5),
                       sqlite3_column_int64(within.stmt, 6)});
        debtor.push_back(sqlite3_column_int(within.stmt, 3) != 0);
    }
    sqlite3_reset(within.stmt);
    before.bind(1, jText(kYear.from));
    while (sqlite3_step(before.stmt) == SQLITE_ROW) {
        const std::size_t i = at.value(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(before.stmt, 0))));
        const qint64 net = sqlite3_column_int64(before.stmt, 1);
        out[i].opening = debtor[i] ? net : -net;
    }
    sqlite3_reset(before.stmt);
    std::sort(out.begin(), out.end(), [](const RawAccount& x, const RawAccount& y) { return x.accountNo < y.accountNo; });
    return out;
}

void BM_RawLedgerAccounts(benchmark::State& state)
{
    sqlite3* db = ledgerShop().database().handle();
    Statement within(db, "SELECT a.id, a.accountNo, a.name, a.type = 'debtor', SUM(p.debit), SUM(p.credit), COUNT(p.accountId)"
                         " FROM accounts a LEFT JOIN ledger_postings p ON p.accountId = a.id AND p.date >= ?1 AND p.date < ?2"
                         " WHERE a.isPrimary = 0 GROUP BY a.id");
    Statement before(db, "SELECT a.id, SUM(p.debit) - SUM(p.credit) FROM accounts a"
                         " JOIN ledger_postings p ON p.accountId = a.id AND p.date < ?1 WHERE a.isPrimary = 0 GROUP BY a.id");
    // The same figures as the product's.
    std::vector<RawAccount> product;
    for (const GeneralLedgerAccount& a : book().accounts(chart(), kYear))
        product.push_back({a.accountNo.toStdString(), a.name.toStdString(), a.openingCents, a.debitCents, a.creditCents,
                           a.lineCount});
    if (rawAccounts(within, before) != product) throw std::runtime_error("raw accounts differ");
    for (auto _ : state) {
        const std::vector<RawAccount> all = rawAccounts(within, before);
        if (all.size() != kAccounts) throw std::runtime_error("unexpected raw accounts");
        benchmark::DoNotOptimize(all.data());
    }
}

// The shortest road without kept blocks: the opening, the sums of the lines before the
// part along the account's index, the part's lines after as many, and the accounts of
// their entries. Paging on, the last line before the part and the sums through it are
// known from the part before.
void BM_RawLedgerPart(benchmark::State& state)
{
    sqlite3* db = ledgerShop().database().handle();
    const std::string inRange = " FROM ledger_postings WHERE accountId = ?1 AND date >= ?2 AND date < ?3";
    const std::string columns = "SELECT kind, sourceId, serialNo, date, debit, credit, lineRow";
    const std::string notes = " LEFT JOIN journal_entry_lines l ON l.rowid = p.lineRow"
                              " LEFT JOIN journal_entries e ON e.id = p.sourceId ORDER BY p.date, p.serialNo, p.kind, p.lineRow";
    Statement opening(db, "SELECT SUM(debit) - SUM(credit) FROM ledger_postings WHERE accountId = ?1 AND date < ?2");
    Statement skipped(db, "SELECT SUM(debit) - SUM(credit) FROM (SELECT debit, credit" + inRange + kOrder + " LIMIT ?4)");
    Statement skippedLines(db, "SELECT p.*, COALESCE(NULLIF(l.note, ''), e.note) FROM (" + columns + inRange + kOrder +
                                   " LIMIT 1000 OFFSET ?4) p" + notes);
    Statement keyedLines(db, "SELECT p.*, COALESCE(NULLIF(l.note, ''), e.note) FROM (" + columns +
                                 " FROM ledger_postings WHERE accountId = ?1 AND (date, serialNo, kind, lineRow) > (?2, ?3, ?4, ?5)"
                                 " AND date < ?6" + kOrder + " LIMIT 1000) p" + notes);
    Statement others(db, "SELECT sourceId, accountId FROM ledger_postings WHERE kind = 0 AND sourceId IN (" +
                             korval::bench::placeholders(1000) + ") ORDER BY sourceId, lineRow");
    const qint64 offset = state.range(0);
    const bool fresh = state.range(1) != 0;
    const auto sumOf = [](Statement& s) {
        if (sqlite3_step(s.stmt) != SQLITE_ROW) throw std::runtime_error("no sum");
        const qint64 cents = sqlite3_column_int64(s.stmt, 0);
        sqlite3_reset(s.stmt);
        return cents;
    };
    const auto bindRange = [&](Statement& s) {
        s.bind(1, jText(kBig));
        s.bind(2, jText(kYear.from));
        s.bind(3, jText(kYear.to));
    };
    // Paging on: the key of the line before the part and the balance there, as the part
    // before left them.
    std::vector<std::string> key{"", "", "0", "0"};
    qint64 heldSkipped = 0;
    if (offset > 0) {
        Statement last(db, "SELECT date, serialNo, kind, lineRow" + inRange + kOrder + " LIMIT 1 OFFSET ?4");
        bindRange(last);
        last.bind(4, Json(static_cast<std::int64_t>(offset - 1)));
        if (sqlite3_step(last.stmt) != SQLITE_ROW) throw std::runtime_error("no line before the part");
        for (int c = 0; c < 4; ++c) key[std::size_t(c)] = reinterpret_cast<const char*>(sqlite3_column_text(last.stmt, c));
        bindRange(skipped);
        skipped.bind(4, Json(static_cast<std::int64_t>(offset)));
        heldSkipped = sumOf(skipped);
    }
    const auto readPart = [&] {
        opening.bind(1, jText(kBig));
        opening.bind(2, jText(kYear.from));
        qint64 carried = sumOf(opening);
        Statement* lines = &keyedLines;
        if (offset == 0 || fresh) {
            if (offset > 0) {
                bindRange(skipped);
                skipped.bind(4, Json(static_cast<std::int64_t>(offset)));
                carried += sumOf(skipped);
            }
            bindRange(skippedLines);
            skippedLines.bind(4, Json(static_cast<std::int64_t>(offset)));
            lines = &skippedLines;
        } else {
            carried += heldSkipped;
            keyedLines.bind(1, jText(kBig));
            keyedLines.bind(2, Json(key[0]));
            keyedLines.bind(3, Json(key[1]));
            keyedLines.bind(4, Json(static_cast<std::int64_t>(std::stoll(key[2]))));
            keyedLines.bind(5, Json(static_cast<std::int64_t>(std::stoll(key[3]))));
            keyedLines.bind(6, jText(kYear.to));
        }
        const std::vector<std::string> ids = lines->drainKeeping(lines->column("sourceId"));
        if (ids.size() != GeneralLedgerPart::kLinesPerPart) throw std::runtime_error("unexpected raw part");
        others.bindAll(ids, 1000);
        if (others.drain() != 2000) throw std::runtime_error("unexpected raw entries");
        return carried;
    };
    // The big account is a debtor's: the balance the part starts from is debit − credit.
    if (readPart() != bigPart(offset).sections[0].carriedCents) throw std::runtime_error("raw part starts elsewhere");
    for (auto _ : state) benchmark::DoNotOptimize(readPart());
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
BENCHMARK(BM_LedgerPart)->ArgsProduct({{0, 50000, 99000}, {0, 1, 2}})->Apply(timed);
BENCHMARK(BM_RawLedgerPart)->ArgsProduct({{0, 50000, 99000}, {0, 1}})->Apply(timed);
BENCHMARK(BM_LedgerPartWritten)->Apply(timed);
BENCHMARK(BM_RawLedgerPartWritten)->Apply(timed);

int main(int argc, char** argv) { return korval::bench::runBenchmarks<QGuiApplication>(argc, argv); }
