#pragma once
// The statements' shop: a chart of 2,012 accounts and a million postings (100,000 journal
// entries of ten lines, an entry every ten minutes from 2024-01-01, over two years). The
// chart and the entries are also written apart, for shops of other lengths of history.
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/sqlite_database.h"

namespace korval::bench {

constexpr int kStatementEntries = 100000;
constexpr int kStatementLinesPerEntry = 10;

// Five classes, five groups in each, 79 posting accounts in each group, and the
// accounts the statements know by number: 2,012 accounts. Each entry debits five
// accounts and credits five others. In the caller's transaction.
inline void fillStatementsChart(SqliteDatabase& db)
{
    db.executeScript(QStringLiteral(
        "WITH RECURSIVE d(c) AS (SELECT 1 UNION ALL SELECT c + 1 FROM d WHERE c < 5)"
        " INSERT INTO accounts (id, name, accountNo, isGeneral, isPrimary, type, subType, balance, creditLimit, lastModified)"
        " SELECT 'a' || c, 'Class ' || c, '' || c, 1, 1, CASE WHEN c IN (1, 5) THEN 'debtor' ELSE 'creditor' END,"
        "  CASE WHEN c IN (4, 5) THEN 'profits_and_losses' ELSE 'budget' END, 0, 0, '2024-01-01T00:00:00.000' FROM d;"
        "WITH RECURSIVE d(c) AS (SELECT 1 UNION ALL SELECT c + 1 FROM d WHERE c < 5),"
        " g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 5)"
        " INSERT INTO accounts (id, name, accountNo, isGeneral, isPrimary, type, subType, parentNo, balance, creditLimit, lastModified)"
        " SELECT 'a' || c || n, 'Group ' || c || n, c || n, 0, 1, CASE WHEN c IN (1, 5) THEN 'debtor' ELSE 'creditor' END,"
        "  CASE WHEN c IN (4, 5) THEN 'profits_and_losses' ELSE 'budget' END, '' || c, 0, 0, '2024-01-01T00:00:00.000' FROM d, g;"
        "WITH RECURSIVE d(c) AS (SELECT 1 UNION ALL SELECT c + 1 FROM d WHERE c < 5),"
        " g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 5),"
        " l(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM l WHERE k < 79)"
        " INSERT INTO accounts (id, name, accountNo, isGeneral, isPrimary, type, subType, parentNo, balance, creditLimit, lastModified)"
        " SELECT 'a' || c || n || printf('%03d', k), 'Account ' || c || n || k, c || n || printf('%03d', k), 0, 0,"
        "  CASE WHEN c IN (1, 5) THEN 'debtor' ELSE 'creditor' END,"
        "  CASE WHEN c IN (4, 5) THEN 'profits_and_losses' ELSE 'budget' END, c || n, 0, 0, '2024-01-01T00:00:00.000' FROM d, g, l;"
        "INSERT INTO accounts (id, name, accountNo, isGeneral, isPrimary, type, subType, parentNo, balance, creditLimit, lastModified) VALUES"
        " ('a421', 'Sales', '421', 0, 0, 'creditor', 'trading', '42', 0, 0, '2024-01-01T00:00:00.000'),"
        " ('a422', 'Returns', '422', 0, 0, 'debtor', 'trading', '42', 0, 0, '2024-01-01T00:00:00.000'),"
        " ('a423', 'Discount', '423', 0, 0, 'debtor', 'trading', '42', 0, 0, '2024-01-01T00:00:00.000'),"
        " ('a541', 'Purchases', '541', 0, 0, 'debtor', 'trading', '54', 0, 0, '2024-01-01T00:00:00.000'),"
        " ('a521', 'Purchase returns', '521', 0, 0, 'creditor', 'trading', '52', 0, 0, '2024-01-01T00:00:00.000'),"
        " ('a12101', 'Cash', '12101', 0, 0, 'debtor', 'cash', '12', 0, 0, '2024-01-01T00:00:00.000'),"
        " ('a216', 'VAT', '216', 0, 0, 'creditor', 'budget', '21', 0, 0, '2024-01-01T00:00:00.000');"));
}

// `count` journal entries of ten lines (five debits, five credits, odd cents) on the
// chart's posting accounts, one every `minutes` from `start` ("yyyy-MM-dd"), with ids and
// numbers from `prefix`.
inline void fillStatementEntries(SqliteDatabase& db, const QString& prefix, int count, const QString& start, int minutes)
{
    db.executeScript(QStringLiteral(
        "CREATE TEMP TABLE leaves AS SELECT row_number() OVER (ORDER BY accountNo) - 1 AS n, id, accountNo"
        " FROM accounts WHERE isPrimary = 0;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < {count})"
        " INSERT INTO journal_entries (id, serialNo, date, type, user, userName, createdAt)"
        " SELECT printf('{p}%07d', i), printf('%09d', i + 1),"
        "  strftime('%Y-%m-%dT%H:%M:%S.000', '{start}', printf('+%d minutes', {step} * i)), 'manual', 'u0', 'Keeper',"
        "  strftime('%Y-%m-%dT%H:%M:%S.000', '{start}', printf('+%d minutes', {step} * i)) FROM n;"
        "WITH RECURSIVE k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j + 1 < 10)"
        " INSERT INTO journal_entry_lines (id, journalEntryId, accountId, accountNo, accountName, debit, credit)"
        " SELECT e.id || '-' || k.j, e.id, a.id, a.accountNo, 'x',"
        "  CASE WHEN k.j < 5 THEN 10 + k.j + 0.25 ELSE 0 END, CASE WHEN k.j >= 5 THEN 5 + k.j + 0.25 ELSE 0 END"
        " FROM journal_entries e CROSS JOIN k"
        " JOIN leaves a ON a.n = (CAST(substr(e.id, {digits}) AS INTEGER) * 7 + k.j * 131) % (SELECT COUNT(*) FROM leaves)"
        " WHERE e.id >= '{p}' AND e.id < '{p}~'"
        " ORDER BY e.id, k.j;"
        "DROP TABLE leaves;")
                         .replace(QStringLiteral("{p}"), prefix)
                         .replace(QStringLiteral("{count}"), QString::number(count))
                         .replace(QStringLiteral("{start}"), start)
                         .replace(QStringLiteral("{step}"), QString::number(minutes))
                         .replace(QStringLiteral("{digits}"), QString::number(prefix.size() + 1)));
}

inline void fillStatementsShop(DatabaseService& service)
{
    fillStatementsChart(service.database());
    fillStatementEntries(service.database(), QStringLiteral("e"), kStatementEntries, QStringLiteral("2024-01-01"), 10);
    service.ledger().reloadAccounts();
}

}  // namespace korval::bench
