/*
 * Decides whether a document from the cloud may be stored. `admit` asks `problem` for the first
 * objection; `problem` walks the whole document for overlong texts and non-finite numbers, then
 * runs the check named by the table's record type, which is put together from the amount and line
 * helpers here. At each level an empty optional means no objection, so a check can return as soon
 * as it finds one. Journal entries also need the database, to look up their accounts.
 */
#include "korval_pos/services/sync/cloud_document_validator.h"

#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/sync/record_types.h"
#include "korval_pos/services/sync/sync_log_service.h"
#include "korval_shared/models/journal_entry.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/value_readers.h"


#include <cmath>
#include <initializer_list>
#include <vector>

namespace korval {

namespace {

using Problem = std::optional<QString>;

// Characters (code points) of UTF-8 text, counted only when the bytes could exceed the limit.
bool textTooLong(const std::string& text, qsizetype* characters)
{
    // A character takes at least one byte in UTF-8, so a text of 10,000 bytes or fewer cannot be
    // over the limit.
    if (text.size() <= static_cast<std::size_t>(CloudDocumentValidator::kMaxTextLength)) return false;
    qsizetype n = 0;
    // Bytes of the form 10xxxxxx continue a character and are skipped: "é" is the two bytes C3 A9
    // and counts once.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    *characters = n;
    return n > CloudDocumentValidator::kMaxTextLength;
}

// Texts over the limit and numbers that are not finite, anywhere in the document.
Problem valueProblem(const Json& value, const QString& where)
{
    if (value.is_string()) {
        qsizetype characters = 0;
        if (textTooLong(value.get_ref<const std::string&>(), &characters))
            return where + QStringLiteral(": a text of %1 characters, over %2")
                               .arg(characters)
                               .arg(CloudDocumentValidator::kMaxTextLength);
    } else if (value.is_number_float()) {
        if (!std::isfinite(value.get<double>())) return where + QStringLiteral(": not a finite number");
    } else if (value.is_object()) {
        // The path grows with each level, so a bad price in the second line is reported as
        // items[1].price.
        for (const auto& [key, inner] : value.items())
            if (Problem p = valueProblem(inner, where.isEmpty() ? qs(key) : where + u'.' + qs(key))) return p;
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            if (Problem p = valueProblem(value[i], where + QStringLiteral("[%1]").arg(i))) return p;
    }
    return std::nullopt;
}

// An empty path stands for the top level of the document and adds no leading dot.
QString at(const QString& where, const char* key)
{
    return where.isEmpty() ? QString::fromLatin1(key) : where + u'.' + QString::fromLatin1(key);
}

// An amount as the record readers take it: a number, or the text of one; absent, null
// or empty text is 0. Anything else (such as "NaN") is refused instead of becoming 0.
Problem readAmount(const Json& map, const char* key, const QString& where, double* value)
{
    const Json& v = Read::at(map, key);
    *value = 0;
    // Settled before parsing, because an empty text would otherwise be refused as unreadable.
    if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) return std::nullopt;
    // A boolean, a list or a map matches neither branch below, leaves `number` empty and is
    // refused like unreadable text.
    std::optional<double> number;
    if (v.is_number()) number = v.get<double>();
    else if (v.is_string()) number = Read::parseReal(qs(v.get<std::string>()));
    if (!number || !std::isfinite(*number)) return at(where, key) + QStringLiteral(" is not a finite number");
    *value = *number;
    return std::nullopt;
}

// Checks that the amounts can be read and drops their values, so the sign is not judged here.
// Callers that care about the sign use `readAmount` themselves.
Problem amountsAt(const Json& map, std::initializer_list<const char*> keys, const QString& where)
{
    double ignored = 0;
    for (const char* key : keys)
        if (Problem p = readAmount(map, key, where, &ignored)) return p;
    return std::nullopt;
}

// The objects of a list field; a field that is present but not a list of objects is a problem.
Problem linesOf(const Json& document, const char* key, std::vector<const Json*>* lines)
{
    // An absent or null list passes with no lines. The pointers collected below lead into
    // `document`, so they must not be used once it is gone.
    const Json& list = Read::at(document, key);
    if (list.is_null()) return std::nullopt;
    if (!list.is_array()) return QString::fromLatin1(key) + QStringLiteral(" is not a list");
    for (const Json& line : list) {
        if (!line.is_object()) return QString::fromLatin1(key) + QStringLiteral(" holds a line that is not a map");
        lines->push_back(&line);
    }
    return std::nullopt;
}

QString lineWhere(const char* key, std::size_t i) { return QString::fromLatin1(key) + QStringLiteral("[%1]").arg(i); }

QString documentId(const Json& document)
{
    // Takes the first id that is not null, whatever its type, because a refused document may well
    // have a malformed one. The cut to 100 characters keeps a huge value out of the log line.
    for (const char* key : {"_id", "id"}) {
        const Json& v = Read::at(document, key);
        if (!v.is_null()) return Read::textForm(v).left(100);
    }
    return QStringLiteral("(no id)");
}

}  // namespace

// The family's check runs last, on a document already known to be an object with finite numbers
// and texts within the limit. A table with no registered type, or a type with no check of its own,
// has to meet the general rules only.
std::optional<QString> CloudDocumentValidator::problem(const QString& table, const Json& document) const
{
    if (!document.is_object()) return QStringLiteral("not a JSON object");
    if (Problem p = valueProblem(document, QString())) return p;

    const RecordType* type = recordTypeOfTable(table);
    if (type && type->problem) return type->problem(*this, document);
    return std::nullopt;
}

Problem CloudDocumentValidator::amountsProblem(const Json& map, std::initializer_list<const char*> keys)
{
    return amountsAt(map, keys, QString());
}

Problem CloudDocumentValidator::lineAmountsProblem(const Json& document, const char* key,
                                                   std::initializer_list<const char*> amounts)
{
    std::vector<const Json*> lines;
    if (Problem p = linesOf(document, key, &lines)) return p;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (Problem p = amountsAt(*lines[i], amounts, lineWhere(key, i))) return p;
    return std::nullopt;
}

// The quantity is read apart from the other amounts because its sign matters. A first line with
// qty "-2" gives "items[0].qty is negative", unless `negativeAllowed` is set, as it is for a
// return.
Problem CloudDocumentValidator::tradeLinesProblem(const Json& document, const char* key,
                                                  std::initializer_list<const char*> amounts, bool negativeAllowed)
{
    std::vector<const Json*> lines;
    if (Problem p = linesOf(document, key, &lines)) return p;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString where = lineWhere(key, i);
        double qty = 0;
        if (Problem p = readAmount(*lines[i], "qty", where, &qty)) return p;
        if (qty < 0 && !negativeAllowed) return where + QStringLiteral(".qty is negative");
        if (Problem p = amountsAt(*lines[i], amounts, where)) return p;
    }
    return std::nullopt;
}

std::optional<QString> CloudDocumentValidator::journalEntryProblem(const Json& document) const
{
    // A deletion carries nothing that is posted.
    const Json& deleted = Read::at(document, "deleted");
    // Only a boolean true counts as a deletion; the text "true" or the number 1 leaves the entry
    // to be checked in full.
    if (deleted.is_boolean() && deleted.get<bool>()) return std::nullopt;

    std::vector<const Json*> lines;
    if (Problem p = linesOf(document, "lines", &lines)) return p;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString where = lineWhere("lines", i);
        double debit = 0;
        double credit = 0;
        if (Problem p = readAmount(*lines[i], "debit", where, &debit)) return p;
        if (Problem p = readAmount(*lines[i], "credit", where, &credit)) return p;
        if (debit < 0 || credit < 0) return where + QStringLiteral(" has a negative amount");
        const QString accountId = Read::lenientText(*lines[i], "accountId");
        // An empty id is refused without a query. The account must already be stored: an entry
        // that arrives ahead of one of its accounts is refused as a whole.
        if (accountId.isEmpty() ||
            !m_db.queryOne(QStringLiteral("SELECT 1 FROM accounts WHERE id = ? LIMIT 1"), {jText(accountId)}))
            return where + QStringLiteral(": unknown account \"%1\"").arg(accountId.left(100));
    }
    // Then the journal's own rule, as for an entry made here.
    try {
        // An exception from reading the entry becomes the reason for refusal, so a malformed entry
        // is reported like the other problems and does not stop the caller.
        const QString refusal = JournalEntryHelper::refusalOf(JournalEntry::fromServer(document));
        if (!refusal.isEmpty()) return refusal;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

bool CloudDocumentValidator::admit(const QString& table, const Json& document) const
{
    const Problem p = problem(table, document);
    if (!p) return true;
    const QString line = QStringLiteral("Refused cloud document ") + table + u'/' + documentId(document) +
                         QStringLiteral(": ") + *p;
    logLine(line);
    SyncLogService::instance().log(SyncLogLevel::error, line);
    return false;
}

// Documents are judged one by one, so a refused one does not hold back the rest of the pull.
Json CloudDocumentValidator::admitted(const QString& table, const Json& documents) const
{
    if (!documents.is_array()) return documents;
    Json kept = Json::array();
    for (const Json& document : documents)
        if (admit(table, document)) kept.push_back(document);
    return kept;
}

}  // namespace korval
