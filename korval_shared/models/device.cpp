/*
 * Reads and writes the shop's device record and works out the next document numbers. Cloud
 * documents are reshaped into row form and pass through the row reader, apart from the contacts,
 * which are an array there and one comma-separated text in a row. The two numbering functions
 * share a parser and a formatter and differ in how they treat a counter that is not a number. They
 * return the new number and do not store it in a device.
 */
#include "korval_shared/models/device.h"

#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

#include <QRegularExpression>

#include <climits>

#include <stdexcept>

namespace korval {

namespace {

// Marked noreturn, so callers can go on after a failed check without a return of their own. The
// message reads like: field "closeEvery": not an integer.
[[noreturn]] void fail(const char* key, const char* what)
{
    throw ConversionError(std::string("field \"") + key + "\": " + what);
}

// Parses the value's text form, so an integer held as text is read the same way as a number.
int requiredInteger(const Json& row, const char* key)
{
    const Json& v = Read::at(row, key);
    if (v.is_null()) fail(key, "required integer");
    const auto parsed = Read::parseInteger(Read::textForm(v));
    // The parsed value is wider than int, so the range is checked before the cast: 3000000000 is
    // refused here, where the cast alone would turn it into another number.
    if (!parsed || *parsed < INT_MIN || *parsed > INT_MAX) fail(key, "not an integer");
    return static_cast<int>(*parsed);
}

// Absent gives 0; anything present must be a number.
double realOrZero(const Json& row, const char* key)
{
    return Read::at(row, key).is_null() ? 0.0 : Read::strictReal(row, key);
}

// 1, "1" and true.
bool rowFlag(const Json& row, const char* key)
{
    return Read::lenientFlag(row, key, Read::TextOne | Read::BoolTrue);
}

QString textOr(const Json& row, const char* key, const QString& fallback)
{
    return Read::optionalText(row, key).value_or(fallback);
}

// Gives a value from 0 to 999999999, or nothing when the text is empty or holds a sign or a
// letter, such as "-5" or "12a". The callers decide what nothing means.
std::optional<long long> counterValue(const QString& counter)
{
    // Static, so the pattern is built once and reused by later calls.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(counter).hasMatch()) return std::nullopt;
    bool ok = false;
    const qulonglong n = counter.toULongLong(&ok);
    // More digits than any counter can hold: past the end, like 999999999.
    if (!ok || n >= 1000000000ULL) return 999999999LL;
    return static_cast<long long>(n);
}

// Pads to nine digits: 41 gives "000000042". The wrap goes to 1 and not to 0, because "000000000"
// is what a counter holds before its first number.
QString numberAfter(long long n)
{
    const long long next = n + 1;
    if (next >= 1000000000LL) return QStringLiteral("000000001");
    return QStringLiteral("%1").arg(next, 9, 10, QLatin1Char('0'));
}

}  // namespace

// The designated initialisers must follow the member order of the struct, so a member moved there
// has to be moved here too. They are evaluated in that order, so with several bad fields the first
// one is the one reported.
Device Device::fromMap(const Json& row)
{
    return Device{
        .id = Read::optionalText(row, "id"),
        .uuid = textOr(row, "uuid", {}),
        .companyName = Read::requiredText(row, "companyName"),
        .shopName = Read::requiredText(row, "shopName"),
        .currentSell = Read::requiredText(row, "currentSell"),
        .currentBuy = Read::requiredText(row, "currentBuy"),
        .currentBond = Read::requiredText(row, "currentBond"),
        .currentJournalEntry = textOr(row, "currentJournalEntry", QStringLiteral("000000000")),
        .shopNameEn = Read::optionalText(row, "shopNameEn"),
        .regNo = Read::optionalText(row, "regNo"),
        .taxNo = Read::optionalText(row, "taxNo"),
        .address = Read::optionalText(row, "address"),
        .addressEn = Read::optionalText(row, "addressEn"),
        .note = Read::optionalText(row, "note"),
        .logo = Read::optionalText(row, "logo"),
        .taxPerc = Read::strictReal(row, "taxPerc"),
        // Every piece is kept: the empty text is one empty contact.
        .contacts = Read::at(row, "contacts").is_null()
                        ? QStringList{}
                        : Read::requiredText(row, "contacts").split(QLatin1Char(',')),
        .lastClosing = Read::strictDateTime(row, "lastClosing"),
        .closeEvery = requiredInteger(row, "closeEvery"),
        .createdAt = Read::strictDateTime(row, "createdAt"),
        .syncStatus = Read::integer(row, "syncStatus"),
        .lastModified = Read::lenientDateTime(row, "lastModified"),
        .gainOnDisposalAccountId = Read::optionalText(row, "gainOnDisposalAccountId"),
        .lossOnDisposalAccountId = Read::optionalText(row, "lossOnDisposalAccountId"),
        .globalDiscountPerc = realOrZero(row, "globalDiscountPerc"),
        .costAccountingEnabled = rowFlag(row, "costAccountingEnabled"),
        .defaultLaborRate = Read::lenientReal(row, "defaultLaborRate"),
        .defaultMachineRate = Read::lenientReal(row, "defaultMachineRate"),
        .posTerminalMode = rowFlag(row, "posTerminalMode"),
        .primaryHost = Read::optionalText(row, "primaryHost"),
        .primaryDeviceId = Read::optionalText(row, "primaryDeviceId"),
        .primaryDeviceName = Read::optionalText(row, "primaryDeviceName"),
    };
}

Json Device::toMap() const
{
    Json row = Json::object();
    // The generated id is not kept in the object, so a caller that needs it has to take it from
    // the row.
    row["id"] = ss(id ? *id : BsonId::generate());
    row["uuid"] = ss(uuid);
    row["companyName"] = ss(companyName);
    row["shopName"] = ss(shopName);
    row["currentSell"] = ss(currentSell);
    row["currentBuy"] = ss(currentBuy);
    row["currentBond"] = ss(currentBond);
    row["currentJournalEntry"] = ss(currentJournalEntry);
    row["shopNameEn"] = jText(shopNameEn);
    row["regNo"] = jText(regNo);
    row["taxNo"] = jText(taxNo);
    row["address"] = jText(address);
    row["addressEn"] = jText(addressEn);
    row["note"] = jText(note);
    row["logo"] = jText(logo);
    row["taxPerc"] = taxPerc;
    row["contacts"] = jJoined(contacts);
    row["lastClosing"] = ss(lastClosing.toIso());
    row["closeEvery"] = closeEvery;
    row["createdAt"] = ss(createdAt.toIso());
    row["syncStatus"] = syncStatus;
    row["lastModified"] = ss(lastModified.toIso());
    row["gainOnDisposalAccountId"] = jText(gainOnDisposalAccountId);
    row["lossOnDisposalAccountId"] = jText(lossOnDisposalAccountId);
    row["globalDiscountPerc"] = globalDiscountPerc;
    row["costAccountingEnabled"] = jRowFlag(costAccountingEnabled);
    row["defaultLaborRate"] = defaultLaborRate;
    row["defaultMachineRate"] = defaultMachineRate;
    row["posTerminalMode"] = jRowFlag(posTerminalMode);
    row["primaryHost"] = jText(primaryHost);
    row["primaryDeviceId"] = jText(primaryDeviceId);
    row["primaryDeviceName"] = jText(primaryDeviceName);
    return row;
}

Device Device::fromServer(const Json& document)
{
    Json copy = serverCopy(document);
    // fromMap expects a flat "companyName" and requires it, so the nested name is lifted up first;
    // a null name does not get past that reader.
    copy["companyName"] = Read::at(Read::at(document, "company"), "name");
    boolToRowFlag(copy, "costAccountingEnabled");
    boolToRowFlag(copy, "posTerminalMode");

    // Refers to the caller's document and not to the copy, so it stays usable after the key is
    // erased from the copy below.
    const Json& contacts = Read::at(document, "contacts");
    if (!contacts.is_null() && !contacts.is_array()) fail("contacts", "expected an array");
    // fromMap would read "contacts" as comma-separated text. With the key gone it starts from an
    // empty list, which the loop below fills.
    copy.erase("contacts");

    Device device = fromMap(copy);
    // A null value skips the loop and leaves the list empty. Elements are added whole, so a
    // contact with a comma in it stays one contact.
    if (contacts.is_array()) {
        for (const Json& contact : contacts) device.contacts << Read::textForm(contact);
    }
    return device;
}

QString nextDocumentNumber(const QString& counter)
{
    const auto n = counterValue(counter);
    // Counting on from 0, as the journal numbering does, would hand out "000000001" again, so an
    // unreadable counter stops the call.
    if (!n) throw std::invalid_argument("document counter is not a decimal number: \"" + ss(counter) + "\"");
    return numberAfter(*n);
}

QString nextJournalEntryNumber(const QString& currentJournalEntry, const QString& currentBond)
{
    // Only an empty text brings in the voucher counter: "" with "000000041" gives "000000042". A
    // journal counter of "000000000" is not empty and gives "000000001", whatever the voucher
    // counter holds.
    const QString& counter = currentJournalEntry.isEmpty() ? currentBond : currentJournalEntry;
    return numberAfter(counterValue(counter).value_or(0));
}

}  // namespace korval
