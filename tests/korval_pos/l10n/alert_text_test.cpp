// The words of stock and expiry alerts in each language, against the sentences the
// application has always shown: Arabic ones read the same once their isolate marks are
// taken out, and those marks hold exactly the name and the figures.
#include "korval_pos/services/isolate_marks.h"

#include "korval_pos/l10n/alert_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace korval::test {
namespace {

// One entry serves each kind of alert: it carries stock figures and an expiry date together, and
// the wording picks what its kind needs. dayCount matters for the expiry kinds only, so low-stock
// rows leave it at 0.
AlertEntry milk(AlertType type, int dayCount = 0)
{
    // Designated initialisers must follow the order in which AlertEntry declares its fields;
    // swapping two of them does not compile. The quantity 2.5 is expected as "2.50", while the
    // threshold 10 is expected without decimals.
    return AlertEntry{.type = type,
                      .itemName = QStringLiteral("حليب"),
                      .itemNameEn = QStringLiteral("Milk 1L"),
                      .quantity = 2.5,
                      .threshold = 10,
                      .expiryDate = QDate(2026, 12, 20),
                      .dayCount = dayCount};
}

// Both marks sit directly against the value, so a search for the result succeeds only when the
// isolate holds exactly that text: a space or a bracket inside the marks makes it fail.
QString isolatedValue(const char* value) { return QChar(0x2068) + QString::fromUtf8(value) + QChar(0x2069); }

// Each row is checked twice over: the sentence with its marks removed, then the marks themselves
// by number and content. Neither check alone would notice both a changed word and a misplaced
// mark.
TEST(AlertTextTest, EachKindInEachLanguageReadsAsBefore)
{
    struct Case {
        AlertType type;
        int dayCount;
        UiLanguage language;
        const char* title;
        const char* message;
        // Its size is also the expected number of isolates, so each isolated value must be listed,
        // and languages that use no marks keep the list empty.
        std::vector<const char*> isolatedValues;  // Arabic: each between isolate marks
    };
    // Both of these give the short English wording, but a low-stock card names the item
    // differently: NoView takes itemName ("حليب"), NoLocalisation takes itemNameEn ("Milk 1L").
    const UiLanguage en = UiLanguage::English, ar = UiLanguage::Arabic, none = UiLanguage::NoView,
                     bare = UiLanguage::NoLocalisation;
    const AlertType low = AlertType::lowStock, expiring = AlertType::expiring, expired = AlertType::expired;
    // One day is worded apart. English drops the plural "s", while 0 days keeps it; Arabic writes
    // "يوم واحد" without a figure, so those rows list two isolated values where 3 or 12 days list
    // three.
    const std::vector<Case> cases = {
        // A low-stock card names the item once, as the till shows it in that language.
        {low, 0, en, "Low Stock Alert", "Low stock alert for Milk 1L.\nCurrent quantity: 2.50\nThreshold: 10", {}},
        {low, 0, ar, "تنبيه انخفاض المخزون", "تنبيه انخفاض المخزون لـ حليب.\nالكمية الحالية: 2.50\nحد التنبيه: 10",
         {"حليب", "2.50", "10"}},
        {low, 0, none, "Low stock", "Low stock: حليب (2.50 ≤ 10)", {}},
        {low, 0, bare, "Low stock", "Low stock: Milk 1L (2.50 ≤ 10)", {}},
        {expiring, 3, en, "Expiry alert", "حليب / Milk 1L expires in 3 days (2026-12-20)", {}},
        {expiring, 3, ar, "تنبيه صلاحية", "صلاحية حليب / Milk 1L تنتهي خلال 3 أيام (2026-12-20)",
         {"حليب / Milk 1L", "3", "2026-12-20"}},
        {expiring, 3, none, "Expiry alert", "حليب / Milk 1L expires in 3 days (2026-12-20)", {}},
        {expiring, 1, en, "Expiry alert", "حليب / Milk 1L expires in 1 day (2026-12-20)", {}},
        {expiring, 1, ar, "تنبيه صلاحية", "صلاحية حليب / Milk 1L تنتهي خلال يوم واحد (2026-12-20)",
         {"حليب / Milk 1L", "2026-12-20"}},
        {expiring, 0, en, "Expiry alert", "حليب / Milk 1L expires in 0 days (2026-12-20)", {}},
        {expiring, 1, bare, "Expiry alert", "حليب / Milk 1L expires in 1 day (2026-12-20)", {}},
        {expired, 12, en, "Expired", "حليب / Milk 1L expired (12 days since 2026-12-20)", {}},
        {expired, 12, ar, "صلاحية منتهية", "انتهت صلاحية حليب / Milk 1L (12 أيام منذ 2026-12-20)",
         {"حليب / Milk 1L", "12", "2026-12-20"}},
        {expired, 1, ar, "صلاحية منتهية", "انتهت صلاحية حليب / Milk 1L (يوم واحد منذ 2026-12-20)",
         {"حليب / Milk 1L", "2026-12-20"}},
        {expired, 1, none, "Expired", "حليب / Milk 1L expired (1 day since 2026-12-20)", {}},
    };
    for (const Case& c : cases) {
        const MessageData words = alertCard(milk(c.type, c.dayCount), c.language);
        // The expectations below do not stop the test, so the trace tells which row a failure
        // belongs to.
        SCOPED_TRACE(words.message.toStdString());
        // The title is compared as it comes, so an isolate mark in it would fail.
        EXPECT_EQ(words.title, QString::fromUtf8(c.title));
        EXPECT_EQ(withoutIsolates(words.message), QString::fromUtf8(c.message));
        // Counts opening marks, which catches an isolate too many: the Arabic low-stock row allows
        // three, the English rows none. The cast brings the unsigned size() to the signed type
        // that count() returns.
        EXPECT_EQ(words.message.count(QChar(0x2068)), static_cast<qsizetype>(c.isolatedValues.size()));
        for (const char* value : c.isolatedValues) EXPECT_TRUE(words.message.contains(isolatedValue(value))) << value;
    }
}

// The same low-stock entry is "Milk 1L" on an English card and "حليب / Milk 1L" in the listing.
// When one name is empty, the " / " goes with it.
TEST(AlertTextTest, TheBellRowNamesTheItemInBothLanguagesAndALoneNameFallsBack)
{
    struct Case {
        AlertEntry alert;
        UiLanguage language;
        bool listing;
        const char* message;
    };
    // A copy of the usual entry with only the English name emptied, so its two rows differ in
    // nothing but the function called and must give the same sentence.
    AlertEntry onlyArabic = milk(AlertType::lowStock);
    onlyArabic.itemNameEn = QString();
    const std::vector<Case> cases = {
        {milk(AlertType::lowStock), UiLanguage::English, true,
         "Low stock alert for حليب / Milk 1L.\nCurrent quantity: 2.50\nThreshold: 10"},
        {milk(AlertType::lowStock), UiLanguage::Arabic, true,
         "تنبيه انخفاض المخزون لـ حليب / Milk 1L.\nالكمية الحالية: 2.50\nحد التنبيه: 10"},
        {milk(AlertType::expiring, 3), UiLanguage::English, true, "حليب / Milk 1L expires in 3 days (2026-12-20)"},
        // An item without an English name keeps its Arabic one on an English card.
        {onlyArabic, UiLanguage::English, false, "Low stock alert for حليب.\nCurrent quantity: 2.50\nThreshold: 10"},
        {onlyArabic, UiLanguage::English, true, "Low stock alert for حليب.\nCurrent quantity: 2.50\nThreshold: 10"},
    };
    for (const Case& c : cases) {
        // Card and listing take the same arguments and both return MessageData, so one flag in the
        // row is enough to choose between them.
        const MessageData words = c.listing ? alertListing(c.alert, c.language) : alertCard(c.alert, c.language);
        EXPECT_EQ(withoutIsolates(words.message), QString::fromUtf8(c.message));
    }
}

// If the values were put in one after another, the "%2" inside "Tea %2 %3" would be taken for the
// quantity's marker and read "Tea 1.00". The name has to come through unchanged.
TEST(AlertTextTest, TheNameIsTakenAsItIs)
{
    struct Case {
        const char* what;
        AlertEntry alert;
        const char* message;
    };
    // Fields left out of an entry take their defaults, so the first row has no English name and
    // falls back to itemName. With neither name, the sentence is still built and starts with the
    // space that follows the name.
    const std::vector<Case> cases = {
        // Placeholders inside a name are not filled with the figures.
        {"placeholders",
         AlertEntry{.type = AlertType::lowStock, .itemName = QStringLiteral("Tea %2 %3"), .quantity = 1, .threshold = 4},
         "Low stock alert for Tea %2 %3.\nCurrent quantity: 1.00\nThreshold: 4"},
        {"empty English name",
         AlertEntry{.type = AlertType::expired, .itemName = QStringLiteral("أرز"), .itemNameEn = QString(),
                    .expiryDate = QDate(2026, 1, 2), .dayCount = 2},
         "أرز expired (2 days since 2026-01-02)"},
        {"no name at all", AlertEntry{.type = AlertType::expiring, .expiryDate = QDate(2026, 1, 2), .dayCount = 5},
         " expires in 5 days (2026-01-02)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared without removing isolates: an English card must hold none, even around an
        // Arabic name such as "أرز".
        EXPECT_EQ(alertCard(c.alert, UiLanguage::English).message, QString::fromUtf8(c.message));
    }
}

}  // namespace
}  // namespace korval::test
