// Every user text, of the application and of the shared code, exists in English and in
// Arabic, and both forms take the same values.
#include "korval_pos/l10n/buy_texts.h"
#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/l10n/common_texts.h"
#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/l10n/printers_texts.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/l10n/sales_texts.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/l10n/settings_texts.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/l10n/start_texts.h"
#include "korval_pos/l10n/users_texts.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/l10n/shared_strings.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <typeinfo>
#include <vector>

using namespace korval;

namespace {

// Pairs a text's name with a pointer to its member function, so one loop can call the same text on
// the English and on the Arabic object. The pointer type takes no arguments, so a text that is
// filled with values cannot be a row; such texts are checked one by one in the last test.
template <class Texts>
struct Row {
    const char* name;
    QString (Texts::*text)() const;
};

// Expands one table entry to a row, so an entry named guest becomes {"guest", &Texts::guest}. The
// name Texts must be in scope where this expands. The en and ar forms are dropped, because the
// tests ask the classes for them. The trailing comma lets two tables be joined in one braced list.
#define KORVAL_TEXT_ROW(name, en, ar) {#name, &Texts::name},
// Declared without a body on purpose of use: a class with no specialization below fails to link
// instead of passing with no rows. The specializations have to stand before the first call.
template <class Texts>
std::vector<Row<Texts>> rowsOf();
// Each area class answers the common rows and its own.
#define KORVAL_AREA_ROWS(Area, ROWS) \
    template <> \
    std::vector<Row<Area>> rowsOf<Area>() \
    { \
        using Texts = Area; \
        return {KORVAL_COMMON_TEXTS(KORVAL_TEXT_ROW) ROWS(KORVAL_TEXT_ROW)}; \
    }
// The common table stands alone here, so the size of this list is the number of leading rows that
// collectOwnRows skips in the other areas.
KORVAL_AREA_ROWS(CommonTexts, KORVAL_NO_TEXTS)
KORVAL_AREA_ROWS(ModuleTexts, KORVAL_MODULE_TEXTS)
KORVAL_AREA_ROWS(ShellTexts, KORVAL_SHELL_AREA_TEXTS)
KORVAL_AREA_ROWS(StartTexts, KORVAL_START_AREA_TEXTS)
KORVAL_AREA_ROWS(SettingsTexts, KORVAL_SETTINGS_AREA_TEXTS)
KORVAL_AREA_ROWS(SellTexts, KORVAL_SELL_AREA_TEXTS)
KORVAL_AREA_ROWS(BuyTexts, KORVAL_BUY_AREA_TEXTS)
KORVAL_AREA_ROWS(CatalogueTexts, KORVAL_CATALOGUE_AREA_TEXTS)
KORVAL_AREA_ROWS(SalesTexts, KORVAL_SALES_AREA_TEXTS)
KORVAL_AREA_ROWS(UsersTexts, KORVAL_USERS_AREA_TEXTS)
KORVAL_AREA_ROWS(KitTexts, KORVAL_KIT_AREA_TEXTS)
KORVAL_AREA_ROWS(RefusalTexts, KORVAL_REFUSAL_AREA_TEXTS)
KORVAL_AREA_ROWS(PrintersTexts, KORVAL_PRINTERS_TEXTS)
#undef KORVAL_AREA_ROWS
template <>
std::vector<Row<shared::S>> rowsOf<shared::S>()
{
    using Texts = shared::S;
    // The shared table comes without the common rows in front, so collectOwnRows would skip real
    // entries if it were called for this class.
    return {KORVAL_SHARED_TEXTS(KORVAL_TEXT_ROW)};
}
#undef KORVAL_TEXT_ROW

// Texts that exist in one language only and are shown as they are in both.
const QSet<QString> kOneLanguageOnly = {
    "errorPrefix",    "backTooltip",   "minimizeTooltip", "maximizeTooltip", "restoreTooltip",
    "closeTooltip",   "guest",
    // the products list's "NONE", the item form's production switch
    "productsNone", "productionItem",
    // The cart's fee picker and add-fee button read Arabic in both; "Add " has no Arabic form.
    "cartAddFee", "feePickerTitle", "feePickerEmpty", "feePickerEmptyHint", "feePickerDiscountBadge",
    "feePickerOfNet", "feePickerOfGross", "accountFormAddPrefix", "accountFormUpdatePrefix", "barPickFromList",
    // The sell screen's failure contexts, hints and legend lines are English in both.
    "sellCreateTabHint", "sellNoActiveTabOrLocked", "sellFailedInitialize", "sellFailedLoadCategories",
    "sellFailedLoadAddOns", "sellFailedBarcode", "sellFailedAddItem", "sellFailedAddScaleItem",
    "sellFailedSearchService", "sellFailedAddService", "sellMaxTabs", "legendTitle", "legendShowLegend",
    "legendEscToClose", "cartAddOns",
    // The line edits' failure contexts and their add-on notice.
    "lineEditNoAddOns", "lineEditFailedQuantity", "lineEditFailedPrice", "lineEditFailedDiscount", "lineEditFailedAddOns",
    // The checkout's failure context, "no tab" line and unknown kind.
    "checkoutNoActiveTab", "checkoutUnknownKindFormat", "checkoutFailed",
    // The price preview's failure contexts, like the sell screen's.
    "sellFailedSavePreview", "sellFailedLoadPreview",
    "editTooltip",    "deleteTooltip",  "editServiceTooltip", "deleteServiceTooltip", "unitNameHint",
    "unitEnglishNameHint",
    // The number editor's subtitles and error lines.
    "editorPriceSubtitle", "editorQuantitySubtitle", "editorInvalidPrice", "editorInvalidQuantity",
    // The buy screen's cart checks and failure contexts, English in both languages.
    "buySupplierRequired", "buyLineQuantityFormat", "buyLinePriceFormat", "buyFailedLoadSuppliers", "buyFailedSearchItem",
    "buyFailedExpiryDate",
};

// Collects the distinct markers of a text. As a set it ignores order and repetition, so a
// translation may move its values: "%1 of %2" and "%2: %1" both give {%1, %2}. The digits are
// matched greedily, so "%12" is one marker and not "%1" followed by a 2.
QSet<QString> placeholders(const QString& text)
{
    QSet<QString> found;
    // Static, so the pattern is built once although the function runs twice for each row.
    static const QRegularExpression marker(QStringLiteral("%\\d+"));
    for (auto it = marker.globalMatch(text); it.hasNext();) found.insert(it.next().captured());
    return found;
}

// Walks the rows of one class and calls each text on both objects; the language comes from the
// object, not from the call. It must return void, because ASSERT_FALSE leaves the function with a
// plain return.
template <class Texts>
void expectBothLanguages(const Texts& english, const Texts& arabic)
{
    const auto rows = rowsOf<Texts>();
    // With no rows the loop below would pass without having checked a text.
    ASSERT_FALSE(rows.empty());
    for (const Row<Texts>& row : rows) {
        SCOPED_TRACE(row.name);
        const QString en = (english.*row.text)();
        const QString ar = (arabic.*row.text)();
        // Trimmed first, so a form made of spaces counts as missing.
        EXPECT_FALSE(en.trimmed().isEmpty());
        EXPECT_FALSE(ar.trimmed().isEmpty());
        // Two equal forms are taken as a text left untranslated. The list lifts this one check;
        // its texts still need both forms filled and the same markers. The lookup is by name
        // alone, so an exemption holds for that name in whichever class is being checked.
        if (!kOneLanguageOnly.contains(QString::fromLatin1(row.name))) { EXPECT_NE(en, ar); }
        EXPECT_EQ(placeholders(en), placeholders(ar)) << en.toStdString() << " | " << ar.toStdString();
    }
}

// Every area class, in both languages, through its own of().
template <class Texts>
void expectArea()
{
    SCOPED_TRACE(typeid(Texts).name());
    expectBothLanguages(Texts::english(), Texts::arabic());
    // The row checks treat both languages alike and would pass with the two objects swapped. The
    // locale names tell them apart.
    EXPECT_EQ(Texts::english().localeName(), QStringLiteral("en"));
    EXPECT_EQ(Texts::arabic().localeName(), QStringLiteral("ar"));
    // texts in hand choose the language of another area's texts
    EXPECT_EQ(&Texts::of(KitTexts::arabic()), &Texts::arabic());
    // Addresses are compared, so of() has to return the very object that english() returns, not an
    // equal copy.
    EXPECT_EQ(&Texts::of(SellTexts::english()), &Texts::english());
    // NoView is expected to read as English, so code that asks for a text before a view has chosen
    // a language still gets one.
    for (const auto& [language, code] : {std::pair{UiLanguage::NoView, "en"}, std::pair{UiLanguage::English, "en"},
                                         std::pair{UiLanguage::Arabic, "ar"}}) {
        ActiveLanguage::set(language);
        EXPECT_EQ(Texts::of().localeName(), QString::fromLatin1(code));
    }
    // The loop ends with Arabic set. This is state outside the test, so it is put back before the
    // next area or test runs.
    ActiveLanguage::set(UiLanguage::NoView);
}

// The fold over the comma operator runs the areas in the order given. A failed assertion inside
// one area does not stop the ones after it.
template <class... Areas>
void expectAreas()
{
    (expectArea<Areas>(), ...);
}

template <class Texts>
void collectOwnRows(std::map<QString, QStringList>& owners, const char* area)
{
    // Relies on rowsOf putting the common rows first. With 5 common rows and 8 rows in all,
    // indexes 5 to 7 are recorded under the area's label.
    const auto common = rowsOf<CommonTexts>().size();
    const auto rows = rowsOf<Texts>();
    for (std::size_t i = common; i < rows.size(); ++i) owners[QString::fromLatin1(rows[i].name)].append(QString::fromLatin1(area));
}

TEST(TextsTest, EveryTextHasAnEnglishAndAnArabicForm)
{
    // This list is kept by hand: a new area class is checked once it has its rows above and its
    // name here.
    expectAreas<CommonTexts, ModuleTexts, ShellTexts, StartTexts, SettingsTexts, SellTexts, BuyTexts, CatalogueTexts,
                SalesTexts, UsersTexts, KitTexts, RefusalTexts, PrintersTexts>();
    // Gets the row checks alone, without the locale and of() checks that expectArea adds.
    expectBothLanguages(shared::S::english(), shared::S::arabic());
}

// A table joined into two areas would give one text two homes that can drift apart.
TEST(TextsTest, EachTextBelongsToOneArea)
{
    std::map<QString, QStringList> owners;
    collectOwnRows<ModuleTexts>(owners, "module");
    collectOwnRows<ShellTexts>(owners, "shell");
    collectOwnRows<StartTexts>(owners, "start");
    collectOwnRows<SettingsTexts>(owners, "settings");
    collectOwnRows<SellTexts>(owners, "sell");
    collectOwnRows<BuyTexts>(owners, "buy");
    collectOwnRows<CatalogueTexts>(owners, "catalogue");
    collectOwnRows<SalesTexts>(owners, "sales");
    collectOwnRows<UsersTexts>(owners, "users");
    collectOwnRows<KitTexts>(owners, "kit");
    collectOwnRows<PrintersTexts>(owners, "printers");
    collectOwnRows<RefusalTexts>(owners, "refusal");
    // Common names are added once, here, since collectOwnRows leaves them out for the areas. An
    // area row that repeats a common name then has two owners, such as "sell, common", and fails
    // the size check below.
    for (const auto& row : rowsOf<CommonTexts>()) owners[QString::fromLatin1(row.name)].append(QStringLiteral("common"));
    for (const auto& [name, areas] : owners) EXPECT_EQ(areas.size(), 1) << name.toStdString() << ": " << areas.join(", ").toStdString();
}

TEST(TextsTest, TextsWithValuesAreFilledInEachLanguage)
{
    struct Case {
        const char* what;
        QString english;
        QString arabic;
        // Kept as UTF-8 bytes and decoded with fromUtf8 when compared, because the Arabic lines
        // and the multiplication sign lie outside ASCII.
        const char* expectedEnglish;
        const char* expectedArabic;
    };
    const StartTexts& en = StartTexts::english();
    const StartTexts& ar = StartTexts::arabic();
    const SettingsTexts& settingsEn = SettingsTexts::english();
    const SettingsTexts& settingsAr = SettingsTexts::arabic();
    // The texts are filled while this table is built, before the loop runs. A null version picks a
    // different wording instead of leaving a gap, and the label size shows one decimal even for a
    // whole number: 1 becomes 1.0 in both languages.
    const std::vector<Case> cases = {
        {"copied", en.copiedToClipboard("Email"), ar.copiedToClipboard("Email"), "Email copied to clipboard",
         "تم نسخ Email إلى الحافظة"},
        {"wait", en.tryAgainIn(30), ar.tryAgainIn(30), "Too many failed attempts. Try again in 30 s",
         "محاولات فاشلة كثيرة. حاول مرة أخرى بعد 30 ثانية"},
        {"too old, named", settingsEn.clientTooOld("2.1.0"), settingsAr.clientTooOld("2.1.0"),
         "This version is too old for the cloud; update to 2.1.0", "هذا الإصدار أقدم من أن يقبله السحاب؛ حدّث إلى 2.1.0"},
        {"too old, unnamed", settingsEn.clientTooOld(QString()), settingsAr.clientTooOld(QString()),
         "This version is too old for the cloud; update to the latest version",
         "هذا الإصدار أقدم من أن يقبله السحاب؛ حدّث إلى أحدث إصدار"},
        {"label", shared::S::english().labelTooSmallForBarcode(3.3, 1), shared::S::arabic().labelTooSmallForBarcode(3.3, 1),
         "The label is too small for this barcode: it needs at least 3.3 x 1.0 cm.",
         "الملصق أصغر من أن يحمل هذا الباركود: يلزمه 3.3 × 1.0 سم على الأقل."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.english, QString::fromUtf8(c.expectedEnglish));
        EXPECT_EQ(c.arabic, QString::fromUtf8(c.expectedArabic));
    }
}

}  // namespace
