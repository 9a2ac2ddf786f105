/*
 * Turns units sold by weight into the files a label scale imports, a single TMS file or a set of
 * TXP files, and builds the 13-digit barcodes of scale labels. Each builder that takes records
 * filters them through scaleExportKeep first, so both formats carry the same units. The TMS file
 * is one buffer that section helpers append to in a fixed order, some closing a table that the
 * helper before them opened. The export functions check the folder, build the bytes in memory and
 * write whole files; a failure is thrown as std::runtime_error.
 */
#include "korval_shared/utils/scale_export.h"

#include <QByteArrayView>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace korval {

namespace {

// A unit the files carry, with its checked PLU number.
struct ScaleExportKept {
    // Came out of pluNumber(), so it lies within kMinPluNumber to kMaxPluNumber.
    int plu;
    // Points into the caller's vector, which must outlive the kept list and not be resized
    // meanwhile.
    const ScaleUnitRecord* record;
};

// The units whose code keeps the rules, no other unit shares, and whose price is
// usable; in list order.
std::vector<ScaleExportKept> scaleExportKeep(const std::vector<ScaleUnitRecord>& records, int* leftOut = nullptr)
{
    // 0 marks a record whose code is no valid PLU number; the second loop tests for it.
    std::vector<int> numbers(records.size(), 0);
    // Indexed by the PLU number itself, hence one slot more than the highest number.
    std::vector<unsigned char> holders(ScaleExport::kMaxPluNumber + 1, 0);
    for (size_t i = 0; i < records.size(); ++i)
        if (const auto plu = ScaleExport::pluNumber(records[i].unit.pluCode.value_or(QString()))) {
            numbers[i] = *plu;
            // Counting stops at 2, which already means shared. An unsigned char left to run would
            // wrap, and 257 records with one number would read as a single holder.
            if (holders[static_cast<size_t>(*plu)] < 2) ++holders[static_cast<size_t>(*plu)];
        }
    std::vector<ScaleExportKept> kept;
    kept.reserve(records.size());
    // A second pass, since a number's first holder cannot know of a later one. All holders of a
    // shared number drop out, not just the later ones, and a unit with an unusable price still
    // counts as a holder.
    for (size_t i = 0; i < records.size(); ++i) {
        const double price = records[i].unit.price;
        // A price of 0 is usable; a negative one or one above kMaxPrice is not.
        const bool priceUsable = std::isfinite(price) && price >= 0 && price <= ScaleExport::kMaxPrice;
        if (numbers[i] > 0 && holders[static_cast<size_t>(numbers[i])] == 1 && priceUsable)
            kept.push_back({numbers[i], &records[i]});
    }
    // Counts every record dropped, whether for its code, a shared number or its price.
    if (leftOut) *leftOut = static_cast<int>(records.size() - kept.size());
    return kept;
}

// Every field, the last one included, is followed by a TAB; the line then ends.
void scaleExportTmsLine(QByteArray& out, std::initializer_list<QByteArrayView> fields)
{
    // The views own nothing. A temporary such as scaleExportNumber(key) lives until the caller's
    // full expression ends, which is enough because the bytes are copied here.
    for (const QByteArrayView field : fields) {
        out.append(field);
        out.append('\t');
    }
    out.append('\n');
}

// Free text inside a TAB-separated line: a TAB or line break of a name would cut the
// line in two for the scale.
QByteArray scaleExportFieldText(const QString& text)
{
    // The C0 controls, DEL and the C1 range 0x80 to 0x9F.
    const auto control = [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); };
    if (std::none_of(text.begin(), text.end(), control)) return text.toUtf8();
    QString clean = text;
    // Each control character becomes one space, so a CR LF pair leaves two and the length in
    // characters stays the same.
    for (QChar& c : clean)
        if (control(c)) c = QLatin1Char(' ');
    return clean.toUtf8();
}

// Plain digits without grouping: QByteArray::number does not follow the locale.
QByteArray scaleExportNumber(qint64 n) { return QByteArray::number(n); }

// Whole cents, so that 1.15 is 115 and not 114.99…; what is not a usable price counts
// as 0.
qint64 scaleExportCents(double price)
{
    // The upper bound also keeps llround below within the range of its result.
    if (!std::isfinite(price) || price <= 0 || price > ScaleExport::kMaxPrice) return 0;
    return std::llround(price * 100);
}

// A fixed shift, so distinct PLU numbers give distinct item codes. The key table, the PLU lines
// and the TXP and REB files all take the code from here and so name the same item.
int scaleExportItemCode(int plu) { return plu + ScaleExport::kItemCodeOffset; }

// TMS and TMT are opened and closed without rows here; their values come in the footer. SCP is
// left open for the rows of scaleExportKeyTable, and scaleExportDepartments writes its END line.
void scaleExportHead(QByteArray& out)
{
    scaleExportTmsLine(out, {"ECS", "VER", "100"});
    for (const char* table : {"TMS", "TMT"}) {
        scaleExportTmsLine(out, {"CLR", table});
        scaleExportTmsLine(out, {"CLR", "END"});
        scaleExportTmsLine(out, {"DWL", table});
        scaleExportTmsLine(out, {"END", table});
    }
    scaleExportTmsLine(out, {"CLR", "SCP"});
    scaleExportTmsLine(out, {"CLR", "END"});
    scaleExportTmsLine(out, {"DWL", "SCP"});
}

void scaleExportKeyTable(QByteArray& out, const std::vector<ScaleExportKept>& kept)
{
    // One slot for each key from 0 to 73, the highest key below. Slot 0 stays false, since kept
    // numbers are above 0.
    std::array<bool, 74> used{};
    for (const ScaleExportKept& unit : kept)
        if (unit.plu < 74) used[static_cast<size_t>(unit.plu)] = true;
    // First and last key of each group, 74 + 64 + 63 = 201 rows whatever is kept. A key shows the
    // unit whose PLU number equals it: number 5 lands on key 5 of all three groups, number 70 only
    // in the first, number 74 nowhere. A last key above 73 would read past `used`.
    const std::array<std::pair<int, int>, 3> groups = {{{0, 73}, {0, 63}, {1, 63}}};
    for (size_t group = 0; group < groups.size(); ++group)
        for (int key = groups[group].first; key <= groups[group].second; ++key)
            scaleExportTmsLine(out, {"SCP", scaleExportNumber(static_cast<qint64>(group)), scaleExportNumber(key),
                                     used[static_cast<size_t>(key)] ? scaleExportNumber(scaleExportItemCode(key)) : QByteArray("0")});
}

void scaleExportDepartments(QByteArray& out)
{
    // The position gives the number written, from 1 for "T-Weight" to 9 for "Default". DPT and CLS
    // share the list, so reordering it renumbers both tables.
    static const std::array<const char*, 9> names = {"T-Weight",   "T-Count",    "Service Charge", "Discount & Rounding", "Not Cash Payment",
                                                     "Reserved 6", "Reserved 7", "Reserved 8",     "Default"};
    const auto opening = [&out](const char* table) {
        scaleExportTmsLine(out, {"CLR", table});
        scaleExportTmsLine(out, {"CLR", "END"});
        scaleExportTmsLine(out, {"DWL", table});
    };
    // Ends the table that scaleExportHead opened and scaleExportKeyTable filled.
    scaleExportTmsLine(out, {"END", "SCP"});
    opening("DPT");
    for (size_t i = 0; i < names.size(); ++i) scaleExportTmsLine(out, {"DPT", scaleExportNumber(static_cast<qint64>(i + 1)), names[i]});
    scaleExportTmsLine(out, {"END", "DPT"});
    opening("CLS");
    for (size_t i = 0; i < names.size(); ++i) {
        const QByteArray n = scaleExportNumber(static_cast<qint64>(i + 1));
        scaleExportTmsLine(out, {"CLS", n, names[i], n, "0", "0", "0", "0", "0", "0"});
    }
    scaleExportTmsLine(out, {"END", "CLS"});
    // Left open: the PLU lines follow, and scaleExportFooter ends the table.
    opening("PLU");
}

// Fields 17 to 69 of a PLU line are the same for every unit.
const QByteArray& scaleExportPluTail()
{
    // Built on the first call and shared by all lines after that; the initialisation of a local
    // static is thread-safe.
    static const QByteArray tail = [] {
        QByteArrayList f;
        const auto repeat = [&f](const char* value, int times) {
            for (int i = 0; i < times; ++i) f << QByteArray(value);
        };
        repeat("", 8);
        repeat("0", 4);
        repeat("1", 1);
        repeat("0", 4);
        repeat("180", 1);
        repeat("0", 2);
        repeat("0,0", 2);
        repeat("0", 1);
        repeat("127", 1);
        // The field counts must add up to 53 for fields 17 to 69: 24 before this loop, 15 in it
        // and 14 after it.
        for (int block = 0; block < 3; ++block) {
            repeat("0,0", 3);
            repeat("0", 1);
            repeat("127", 1);
        }
        repeat("0,0", 3);
        repeat("0", 7);
        repeat("", 1);
        repeat("0", 3);
        // The last field gets its TAB too, so the tail ends a line the way scaleExportTmsLine
        // does.
        QByteArray text;
        for (const QByteArray& field : f) text += field + '\t';
        return text + '\n';
    }();
    return tail;
}

// Writes fields 1 to 16 by hand and lets the ready-made tail add the other 53 and the line end. A
// field added or dropped here would shift every position in the tail.
void scaleExportPluLine(QByteArray& out, const ScaleExportKept& unit)
{
    const QByteArray code = scaleExportNumber(scaleExportItemCode(unit.plu));
    out.append("PLU\t");
    out.append(scaleExportNumber(unit.plu));
    out.append('\t');
    out.append(code);
    out.append('\t');
    out.append(code);
    out.append("\t3\t");
    // Latin-1 loses nothing, as the price text holds only digits and a comma.
    out.append(ScaleExport::tmsPrice(unit.record->unit.price).toLatin1());
    // Fields 7 to 15.
    out.append("\t0,0\t0,0\t0\t0\t0\t0\t0\t0\t9\t");
    // Field 16, the line's only free text.
    out.append(scaleExportFieldText(unit.record->itemName));
    out.append('\t');
    out.append(scaleExportPluTail());
}

// The most frequent non-empty scale unit, the first met on a tie; "kg" without any.
QString scaleExportEffectiveUnit(const std::vector<ScaleExportKept>& kept)
{
    std::vector<std::pair<QString, int>> counts;  // in order of first meeting
    for (const ScaleExportKept& unit : kept) {
        const QString name = unit.record->unit.scaleUnit.value_or(QString());
        // A unit without a scale unit has no vote.
        if (name.isEmpty()) continue;
        // Names are compared exactly, so "KG" and "kg" are counted apart.
        auto it = std::find_if(counts.begin(), counts.end(), [&name](const auto& c) { return c.first == name; });
        if (it == counts.end()) counts.emplace_back(name, 1);
        else ++it->second;
    }
    // Also the answer when no unit was kept, so the label line in the footer still gets a unit.
    if (counts.empty()) return QStringLiteral("kg");
    auto best = counts.begin();
    // Strictly greater, so an equal count does not displace the earlier name: with "g" twice and
    // then "kg" twice, "g" stays.
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > best->second) best = it;
    return best->first;
}

void scaleExportFooter(QByteArray& out, const QString& scaleUnit, const QString& shopName)
{
    // Ends the table opened by scaleExportDepartments, after the last PLU line.
    scaleExportTmsLine(out, {"END", "PLU"});
    scaleExportTmsLine(out, {"CLR", "BAR"});
    scaleExportTmsLine(out, {"CLR", "END"});
    scaleExportTmsLine(out, {"DWL", "BAR"});
    scaleExportTmsLine(out, {"BAR", "0", "System Default", "0", "0", "0", "0", "A000A000A000A000A000A000"});
    scaleExportTmsLine(out, {"BAR", "1", "Barcode-1", "0", "0", "0", "0", "B201E500K500A000A000A000"});
    scaleExportTmsLine(out, {"BAR", "2", "Barcode-2", "0", "0", "0", "0", "B201F501K500A000A000A000"});
    scaleExportTmsLine(out, {"BAR", "3", "Barcode-3", "0", "0", "0", "0", "F701K500A000A000A000A000"});
    scaleExportTmsLine(out, {"BAR", "4", "Barcode-4", "0", "0", "0", "0", "B201E400K600A000A000A000"});
    scaleExportTmsLine(out, {"BAR", "5", "Barcode-5", "0", "0", "0", "0", "B201F401K600A000A000A000"});
    scaleExportTmsLine(out, {"BAR", "6", "Barcode-6", "0", "0", "0", "0", "F601K600A000A000A000A000"});
    scaleExportTmsLine(out, {"BAR", "7", "Barcode-7", "0", "0", "0", "0", "B701L500A000A000A000A000"});
    scaleExportTmsLine(out, {"BAR", "8", "Barcode-8", "0", "0", "0", "0", "B601L600A000A000A000A000"});
    scaleExportTmsLine(out, {"BAR", "9", "Barcode-9", "0", "0", "0", "0", "B501L700A000A000A000A000"});
    scaleExportTmsLine(out, {"BAR", "28", "QS-Item", "0", "0", "99999", "0", "B201F501K500A000A000A000"});
    scaleExportTmsLine(out, {"BAR", "29", "QS-Sum", "11", "0", "99999", "0", "=001B201F501K500=100=200=000"});
    scaleExportTmsLine(out, {"END", "BAR"});
    scaleExportTmsLine(out, {"CLR", "LAB"});
    scaleExportTmsLine(out, {"CLR", "END"});
    scaleExportTmsLine(out, {"DWL", "LAB"});

    const QByteArray unit = scaleExportFieldText(scaleUnit);
    // Exactly 23 fields, which the padding below counts on. The Arabic literals go out as the
    // bytes the compiler stored, so they agree with the UTF-8 of scaleExportFieldText only when
    // its execution charset is UTF-8.
    scaleExportTmsLine(out, {"LAB", "28", "Clone: Item Label: 60*40mm", "1", "54", "37", "سعر الوحده", "صافي الوزن", "العدد",
                             "الإجمالي", "تاريخ الإنتاج", "SDG", "تاريخ الإنتهاء", unit, "", "", "", "", "", "", "", "", "1"});
    out.chop(1);  // the label line goes on: fields 24 to 78 are empty
    // The TAB after field 23 is still there, so 55 more TABs make 55 empty fields.
    out.append(QByteArray(78 - 23, '\t'));
    out.append('\n');

    // Both sizes are part of the type: a further row needs the 17 raised, and a further column
    // also needs its index in the loop's field list.
    static const std::array<std::array<const char*, 12>, 17> elements = {{
        {"0", "2", "0", "0", "1", "0", "5", "5", "0", "0", "432", "72"},
        {"7", "1", "0", "0", "1", "0", "8", "2", "5", "74", "257", "35"},
        {"11", "3", "0", "0", "1", "0", "0", "1", "281", "77", "150", "27"},
        {"14", "1", "0", "4", "1", "0", "5", "1", "281", "106", "107", "34"},
        {"16", "3", "5", "0", "1", "0", "4", "1", "389", "107", "43", "34"},
        {"17", "0", "0", "0", "1", "0", "5", "1", "1", "119", "275", "113"},
        {"19", "3", "1", "0", "1", "0", "5", "1", "281", "146", "150", "26"},
        {"20", "2", "7", "0", "1", "0", "0", "1", "282", "177", "108", "34"},
        {"21", "3", "7", "0", "1", "0", "4", "1", "388", "177", "43", "34"},
        {"22", "4", "1", "0", "1", "0", "0", "0", "277", "213", "153", "80"},
        {"25", "3", "3", "0", "1", "0", "0", "1", "289", "216", "130", "27"},
        {"26", "3", "4", "0", "1", "0", "5", "1", "0", "236", "131", "25"},
        {"29", "3", "6", "0", "9", "0", "5", "1", "141", "236", "135", "26"},
        {"30", "3", "5", "0", "1", "0", "4", "0", "389", "247", "42", "42"},
        {"31", "2", "32", "0", "1", "0", "0", "1", "278", "248", "110", "41"},
        {"32", "2", "3", "0", "1", "0", "5", "1", "1", "264", "132", "24"},
        {"33", "1", "0", "15", "9", "0", "5", "1", "139", "265", "139", "24"},
    }};
    for (const auto& e : elements)
        scaleExportTmsLine(out, {"LAS", e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11]});
    scaleExportTmsLine(out, {"LAE"});
    scaleExportTmsLine(out, {"END", "LAB"});
    scaleExportTmsLine(out, {"CLR", "SAL"});
    scaleExportTmsLine(out, {"CLR", "END"});
    scaleExportTmsLine(out, {"DWL", "SAL"});
    scaleExportTmsLine(out, {"END", "SAL"});
    // The file's one empty line, between the tables and the settings.
    out.append('\n');

    // Each call writes a complete block from DWL to END, its rows in the order given; unlike the
    // head it puts no CLR lines before it.
    const auto settings = [&out](std::initializer_list<std::pair<const char*, const char*>> pairs) {
        scaleExportTmsLine(out, {"DWL", "TMS"});
        for (const auto& [number, value] : pairs) scaleExportTmsLine(out, {"TMS", number, value});
        scaleExportTmsLine(out, {"END", "TMS"});
    };
    settings({{"250", "0"}, {"5", "28"}, {"0", "28"}, {"21", "1"}, {"22", "7"}, {"23", "7"}, {"202", "2"}, {"203", "2"},
              {"100", "0"}, {"101", "0"}, {"185", "0"}, {"186", "0"}, {"187", "0"}});
    scaleExportTmsLine(out, {"DWL", "TMT"});
    scaleExportTmsLine(out, {"TMT", "2", ""});
    scaleExportTmsLine(out, {"TMT", "3", ""});
    scaleExportTmsLine(out, {"END", "TMT"});
    settings({{"139", "0"}, {"1", "28"}, {"2", "20"}, {"208", "3"}, {"196", "3"}, {"6", "29"}, {"7", "20"}, {"456", "5"}});

    // Rows 28 and 29 again, differing from the earlier ones only in a J where those have a K. A
    // change to one pair does not reach the other.
    scaleExportTmsLine(out, {"DWL", "BAR"});
    scaleExportTmsLine(out, {"BAR", "28", "QS-Item", "0", "0", "99999", "0", "B201F501J500A000A000A000"});
    scaleExportTmsLine(out, {"BAR", "29", "QS-Sum", "11", "0", "99999", "0", "=001B201F501J500=100=200=000"});
    scaleExportTmsLine(out, {"END", "BAR"});
    scaleExportTmsLine(out, {"DWL", "TMT"});
    // The shop name is free text, so it is cleaned like an item name.
    scaleExportTmsLine(out, {"TMT", "0", scaleExportFieldText(shopName)});
    scaleExportTmsLine(out, {"END", "TMT"});
    out.append("END\tECS\t");  // the one line without its LF
}

QByteArray scaleExportTxp(const std::vector<ScaleExportKept>& kept)
{
    QByteArray out;
    for (const ScaleExportKept& unit : kept) {
        const QByteArray code = scaleExportNumber(scaleExportItemCode(unit.plu));
        // 24 fields, TAB between them; the last line ends with LF too.
        out.append(code).append('\t').append(scaleExportFieldText(unit.record->itemName)).append('\t');
        // The item code fills fields 1, 3 and 4; the price is field 6.
        out.append(code).append('\t').append(code).append("\t7\t");
        out.append(ScaleExport::txpPrice(unit.record->unit.price).toLatin1());
        // Fields 7 to 24, the same for each unit. The space before 0.000 belongs to the field.
        out.append("\t4\t20\t 0.000\t0\t0\t 0.000\t5\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0.0\n");
    }
    return out;
}

QByteArray scaleExportReb(const std::vector<ScaleExportKept>& kept)
{
    QByteArrayList lines;
    for (const ScaleExportKept& unit : kept) lines << scaleExportNumber(scaleExportItemCode(unit.plu)) + "\t0";
    // join puts an LF between lines only, so the last line has none, unlike in the TXP file.
    // Without units the result is empty.
    return lines.join('\n');
}

QByteArray scaleExportRsc()
{
    QByteArray out;
    // Fifty lines from M0,S0 to M9,S4, independent of the units.
    for (int i = 0; i <= 9; ++i)
        for (int j = 0; j <= 4; ++j) out += "M" + QByteArray::number(i) + ",S" + QByteArray::number(j) + ",00,00,100\n";
    return out;
}

QByteArray scaleExportRsn(const QDateTime& now)
{
    // A fixed locale, so that digits and AM/PM do not follow the system's language.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // 9 March 2024 at 14:05:07 gives "3/09/2024 2:05:07 PM": the month and hour are not padded,
    // the day is.
    const QString stamp = english.toString(now, QStringLiteral("M/dd/yyyy h:mm:ss AP"));
    const QString epoch = english.toString(QDate(1899, 12, 30), QStringLiteral("M/dd/yyyy"));
    QString out;
    for (int i = 1; i <= 45; ++i) {
        // %2 and %3 stand twice and both places are filled, so each line carries the stamp and
        // 12/30/1899 two times over.
        const QString line = QStringLiteral("%1,%2,%3,%2,%3,0,0.00,0,0,0,0\n").arg(i).arg(stamp, epoch);
        // Three identical lines for each number, 135 in all.
        for (int copy = 0; copy < 3; ++copy) out += line;
    }
    return out.toUtf8();
}

void scaleExportWriteWhole(const QString& path, const QByteArray& bytes)
{
    // A file appears whole or not at all: written beside, then renamed over the target.
    // Unbuffered, since QSaveFile commits a file whose buffered bytes a full disk refused.
    QSaveFile file(path);
    // The checks stop at the first failure, so commit() is not reached after a short write, and
    // QSaveFile then discards its temporary file and leaves an existing target untouched.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + QDir::toNativeSeparators(path).toStdString() + ": " +
                                 file.errorString().toStdString());
}

QDir scaleExportFolder(const QString& folder)
{
    // The folder must already exist. An empty path is refused explicitly, since QDir would take it
    // for the current directory.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw std::runtime_error("folder not found: " + QDir::toNativeSeparators(folder).toStdString());
    return QDir(folder);
}

}  // namespace

std::optional<int> ScaleExport::pluNumber(const QString& pluCode)
{
    // The length limit also keeps the sum below from overflowing an int.
    if (pluCode.isEmpty() || pluCode.size() > kPluDigits) return std::nullopt;
    int number = 0;
    for (const QChar c : pluCode) {
        // Compared with ASCII digits on purpose: QChar::isDigit would let Arabic-Indic digits
        // through, and the subtraction below is wrong for those.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        number = number * 10 + (c.unicode() - '0');
    }
    if (number < kMinPluNumber || number > kMaxPluNumber) return std::nullopt;
    // The till looks a label's code up in two spellings only: five digits, or no
    // leading zero.
    if (pluCode.size() != kPluDigits && pluCode.front() == QLatin1Char('0')) return std::nullopt;
    // Where 42 is in range, "42" and "00042" both give 42 while "042" is refused. Two units
    // spelled in those two ways therefore share a number in scaleExportKeep, and neither is
    // exported.
    return number;
}

// 42 becomes "00042".
QString ScaleExport::pluCodeText(int pluNumber) { return QStringLiteral("%1").arg(pluNumber, kPluDigits, 10, QLatin1Char('0')); }

ScaleExport::Selection ScaleExport::exportable(const std::vector<ScaleUnitRecord>& records)
{
    Selection selection;
    const std::vector<ScaleExportKept> kept = scaleExportKeep(records, &selection.leftOut);
    selection.records.reserve(kept.size());
    // Copies the records, so the selection does not depend on the caller's vector afterwards.
    for (const ScaleExportKept& unit : kept) selection.records.push_back(*unit.record);
    return selection;
}

QByteArray ScaleExport::buildTMSBytes(const std::vector<ScaleUnitRecord>& records, const QString& shopName)
{
    const std::vector<ScaleExportKept> kept = scaleExportKeep(records);
    QByteArray out;
    // Only an estimate, to save reallocations; a larger file still grows the buffer.
    out.reserve(24 * 1024 + static_cast<qsizetype>(kept.size()) * 400);
    scaleExportHead(out);
    scaleExportKeyTable(out, kept);
    scaleExportDepartments(out);
    for (const ScaleExportKept& unit : kept) scaleExportPluLine(out, unit);
    scaleExportFooter(out, scaleExportEffectiveUnit(kept), shopName);
    return out;
}

QByteArray ScaleExport::buildPrimaryTXPBytes(const std::vector<ScaleUnitRecord>& records)
{
    // The same bytes as products.TXP in buildTXPSet.
    return scaleExportTxp(scaleExportKeep(records));
}

std::vector<ScaleExport::NamedFile> ScaleExport::buildTXPSet(const std::vector<ScaleUnitRecord>& records, const QDateTime& now)
{
    const std::vector<ScaleExportKept> kept = scaleExportKeep(records);
    // The INFO and MSG entries have no bytes, yet they belong to the set, and exportTXP writes
    // them as empty files.
    return {
        {QStringLiteral("products.TXP"), scaleExportTxp(kept)},
        {QStringLiteral("products.REB"), scaleExportReb(kept)},
        {QStringLiteral("products.INFO"), {}},
        {QStringLiteral("products.MSG"), {}},
        {QStringLiteral("products.RSC"), scaleExportRsc()},
        {QStringLiteral("products.RSN"), scaleExportRsn(now)},
    };
}

ScaleExport::Written ScaleExport::exportTMS(const std::vector<ScaleUnitRecord>& records, const QString& folder,
                                            const QString& shopName)
{
    // Throws before anything is created on disk.
    const QDir base = scaleExportFolder(folder);
    const QString sub = QStringLiteral("JHSCALE");
    if (!QFileInfo(base.filePath(sub)).isDir() && !base.mkdir(sub))
        throw std::runtime_error("cannot create " + QDir::toNativeSeparators(base.filePath(sub)).toStdString());
    const QString path = QDir(base.filePath(sub)).filePath(QStringLiteral("A_xxx.TMS"));
    Written written;
    // Run for the count alone; buildTMSBytes filters the same records again with the same result.
    scaleExportKeep(records, &written.leftOut);
    scaleExportWriteWhole(path, buildTMSBytes(records, shopName));
    // Listed only once the write has succeeded.
    written.files << path;
    return written;
}

ScaleExport::Written ScaleExport::exportTXP(const std::vector<ScaleUnitRecord>& records, const QString& folder)
{
    const QDir base = scaleExportFolder(folder);
    Written written;
    scaleExportKeep(records, &written.leftOut);
    // Each file is replaced whole, but one after the other: if one fails, those written before it
    // stay and the exception takes the place of the list.
    for (const NamedFile& file : buildTXPSet(records, QDateTime::currentDateTime())) {
        const QString path = base.filePath(file.name);
        scaleExportWriteWhole(path, file.bytes);
        written.files << path;
    }
    return written;
}

QString ScaleExport::tmsPrice(double price)
{
    // Rounds to whole thousands, half upwards: 12500 is 1250000 cents, plus 50000 and divided by
    // 100000 gives 13, so "13,0". Anything below 500, including an unusable price, comes to 0 and
    // is written as "1,0".
    const qint64 thousands = (scaleExportCents(price) + 50000) / 100000;
    return thousands < 1 ? QStringLiteral("1,0") : QString::number(thousands) + QStringLiteral(",0");
}

QString ScaleExport::txpPrice(double price)
{
    // Rounds to tenths, half upwards, and writes them without a decimal point: 1.15 is 115 cents
    // and gives "12", 0.50 gives "05" and 0 gives "00".
    const qint64 tenths = (scaleExportCents(price) + 5) / 10;
    return QStringLiteral("%1").arg(tenths, 2, 10, QLatin1Char('0'));
}

// The label for a weight of 0, so the five weight digits are all zero.
std::optional<QString> ScaleExport::buildScaleBarcode(const QString& pluCode) { return buildScaleLabel(pluCode, 0); }

std::optional<QString> ScaleExport::buildScaleLabel(const QString& pluCode, int grams)
{
    const auto plu = pluNumber(pluCode);
    // The weight has five digits in the code, so 99999 is the most it can hold.
    if (!plu || grams < 0 || grams > 99999) return std::nullopt;
    // Always 12 digits: the prefix 20, five for the PLU number and five for the grams. Number 42
    // with 1250 g gives 200004201250.
    const QString body = QStringLiteral("20") + pluCodeText(*plu) + QStringLiteral("%1").arg(grams, 5, 10, QLatin1Char('0'));
    int sum = 0;
    // The EAN-13 weights, 1 and 3 in turn from the left. For 200004201250 that is 10 + 3 * 6 = 28.
    for (int i = 0; i < body.size(); ++i) sum += body[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    // The check digit fills the sum up to a multiple of ten: 28 needs 2, which makes
    // 2000042012502. The outer % 10 turns 10 into 0 when the sum is a multiple already.
    return body + QString::number((10 - sum % 10) % 10);
}

}  // namespace korval
