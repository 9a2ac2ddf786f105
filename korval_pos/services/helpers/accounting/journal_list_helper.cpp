/*
 * Builds one journal list out of two tables. A UNION ALL query filters entries and vouchers
 * separately, then sorts and limits them together, with a voucher flag telling the rows apart.
 * Entry lines are fetched afterwards in one further query, while a voucher's two lines are made
 * from its own row. Both kinds leave as JournalEntry values in the order the query gave them.
 */
#include "korval_pos/services/helpers/accounting/journal_list_helper.h"

#include "korval_pos/services/helpers/list_query_sql.h"
#include "korval_shared/models/bond.h"
#include "korval_shared/models/journal_type.h"
#include "korval_shared/utils/value_readers.h"

#include <algorithm>

namespace korval {

namespace {

// Both arms give the same columns, an entry's by its own names, so that an entry row
// reads with JournalEntry::fromMap and a voucher row with Bond::fromMap.
const SqlText kJournalEntryColumns(
    "SELECT id, serialNo, date, type, sourceType, sourceId, user, userName, note, createdAt,"
    " NULL AS fromAccount, NULL AS fromName, NULL AS fromNo, NULL AS toAccount, NULL AS toName, NULL AS toNo,"
    " NULL AS price, 0 AS voucher FROM journal_entries");
// UNION matches columns by position and takes their names from the first arm, so a column added to
// one arm must be added at the same place in the other. The left joins keep a voucher in the list
// even when one of its accounts is not stored; that account number is then NULL.
const SqlText kJournalVoucherColumns(
    "SELECT b.id, b.serialNo, b.createdAt, b.type, NULL, NULL, b.user, b.userName, b.note, b.createdAt,"
    " b.fromAccount, b.fromName, fa.accountNo, b.toAccount, b.toName, ta.accountNo, b.price, 1"
    " FROM bonds b LEFT JOIN accounts fa ON fa.id = b.fromAccount LEFT JOIN accounts ta ON ta.id = b.toAccount");

// The type filter of one arm: a family of codes for "purchase", else the code itself.
// The unary plus keeps SQLite off the type index: one type is a large share of the
// journal, so reading in id order up to the limit beats reading all of it and sorting.
Filter journalTypeFilter(const QString& type, const SqlText& column)
{
    if (type.isEmpty()) return {};
    // "purchase" plus the underscore makes the 9 characters compared, so a code such as
    // "purchase_x" matches while the return type is excluded by name. In a LIKE pattern the
    // underscore would match any character; substr compares it literally.
    if (type == purchaseType()) {
        return Filter(SqlText("(+") + column + SqlText(" = ? OR (substr(") + column + SqlText(", 1, 9) = ? AND ") +
                          column + SqlText(" <> ?))"),
                      {jText(purchaseType()), jText(purchaseType() + u'_'), jText(purchaseReturnType())});
    }
    return Filter(SqlText("+") + column + SqlText(" = ?"), {jText(type)});
}

SqlText journalArm(const SqlText& select, const Filter& filter, std::vector<Json>& args)
{
    // Placeholders bind by position, so the arms must be built in the order in which they stand in
    // the final SQL.
    args.insert(args.end(), filter.args.begin(), filter.args.end());
    if (!filter.where || filter.where->isEmpty()) return select;
    return select + SqlText(" WHERE ") + *filter.where;
}

// The voucher arm selects NULL as its source type; voucherEntry puts this marker there, and
// isVoucher looks for it.
const QString kVoucherSource = QStringLiteral("Bond");

JournalEntry voucherEntry(const Json& row)
{
    const Bond bond = Bond::fromMap(row);
    JournalEntry entry{.id = bond.id,
                       .serialNo = bond.serialNo,
                       .createdAt = bond.createdAt,
                       .date = bond.createdAt,
                       .type = bond.type,
                       .sourceType = kVoucherSource,
                       .user = bond.user,
                       .userName = bond.userName,
                       .note = bond.note};
    // Both lines carry the same price, so the result balances: a voucher of 250 from A to B debits
    // B with 250 and credits A with 250. The account numbers come from the joined columns, not
    // from the voucher.
    entry.lines = {JournalEntryLine::debitLine(bond.toAccount, bond.toName, Read::lenientText(row, "toNo"), bond.price),
                   JournalEntryLine::creditLine(bond.fromAccount, bond.fromName, Read::lenientText(row, "fromNo"),
                                                bond.price)};
    return entry;
}

}  // namespace

// There is no listener to pass on, as this helper writes nothing that would need announcing.
JournalListHelper::JournalListHelper(SqliteDatabase& database) : DataAccessHelper(database, nullptr) {}

bool JournalListHelper::isVoucher(const JournalEntry& entry) { return entry.sourceType == kVoucherSource; }

std::vector<JournalEntry> JournalListHelper::journal(const JournalListQuery& query) const
{
    ListQuery list{.text = query.text, .days = query.days};
    static const ListShape entryShape{.searched = {likeOn("serialNo"), likeOn("note"), likeOn("userName")},
                                      .dateColumn = SqlText("date")};
    // Column names need the b. prefix here because the voucher arm joins accounts twice.
    static const ListShape voucherShape{.searched = {likeOn("b.serialNo"), likeOn("b.note"), likeOn("b.userName"),
                                                     likeOn("b.fromName"), likeOn("b.toName")},
                                        .dateColumn = SqlText("b.createdAt")};
    std::vector<Json> args;
    SqlText sql = journalArm(kJournalEntryColumns,
                             listSql(entryShape, list, journalTypeFilter(query.type, SqlText("type"))).filter, args);
    sql += SqlText(" UNION ALL ");
    sql += journalArm(kJournalVoucherColumns,
                      listSql(voucherShape, list, journalTypeFilter(query.type, SqlText("b.type"))).filter, args);
    // Ids begin with their creation time: id order is age order, across both tables.
    sql += query.sort == SortChoice::OldestFirst ? SqlText(" ORDER BY id ASC LIMIT ?") : SqlText(" ORDER BY id DESC LIMIT ?");
    // SQLite reads a negative LIMIT as no limit at all, so -1 is raised to 0 and gives an empty
    // list. This argument goes last, matching the final placeholder.
    args.push_back(std::max(query.limit, 0));

    const std::vector<Json> rows = database().query(sql.text(), args);
    // Only ids of real entries are collected, since vouchers have no rows in the lines table.
    QStringList entryIds;
    for (const Json& row : rows)
        if (Read::integer(row, "voucher") == 0) entryIds.append(Read::lenientText(row, "id"));
    const QHash<QString, std::vector<Json>> lines = selectLines(QStringLiteral("journal_entry_lines"),
                                                                QStringLiteral("journalEntryId"), entryIds);
    std::vector<JournalEntry> out;
    out.reserve(rows.size());
    for (const Json& row : rows) {
        if (Read::integer(row, "voucher") != 0) {
            out.push_back(voucherEntry(row));
            continue;
        }
        std::vector<JournalEntryLine> entryLines;
        // An entry with no stored lines is still listed, with an empty line list.
        if (const auto it = lines.constFind(Read::lenientText(row, "id")); it != lines.constEnd())
            entryLines = toRecords<JournalEntryLine>(*it);
        out.push_back(JournalEntry::fromMap(row, entryLines));
    }
    return out;
}

}  // namespace korval
