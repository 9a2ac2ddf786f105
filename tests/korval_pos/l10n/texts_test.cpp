// Every user text, of the application and of the shared code, exists in English and in
// Arabic, and both forms take the same values.
#include "korval_pos/l10n/strings.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/l10n/shared_strings.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <vector>

using namespace korval;

namespace {

template <class Texts>
struct Row {
    const char* name;
    QString (Texts::*text)() const;
};

#define KORVAL_TEXT_ROW(name, en, ar) {#name, &Texts::name},
template <class Texts>
std::vector<Row<Texts>> rowsOf();
template <>
std::vector<Row<S>> rowsOf<S>()
{
    using Texts = S;
    return {KORVAL_POS_TEXTS(KORVAL_TEXT_ROW)};
}
template <>
std::vector<Row<shared::S>> rowsOf<shared::S>()
{
    using Texts = shared::S;
    return {KORVAL_SHARED_TEXTS(KORVAL_TEXT_ROW)};
}
#undef KORVAL_TEXT_ROW

// Texts that exist in one language only and are shown as they are in both.
const QSet<QString> kOneLanguageOnly = {
    "errorPrefix",    "usernameLabel", "backTooltip",   "minimizeTooltip", "maximizeTooltip", "restoreTooltip",
    "closeTooltip",   "guest",
    // the products list's "NONE", the item form's production switch
    "productsNone", "productionItem",
    // The cart's fee picker and add-fee button read Arabic in both; "Add " has no Arabic form.
    "cartAddFee", "feePickerTitle", "feePickerEmpty", "feePickerEmptyHint", "feePickerDiscountBadge",
    "feePickerOfNet", "feePickerOfGross", "accountFormAddPrefix", "barPickFromList",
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
    // The payment total's currency mark; the number editor's subtitles and error lines.
    "payTotalCurrency", "editorPriceSubtitle", "editorQuantitySubtitle", "editorInvalidPrice", "editorInvalidQuantity",
    // The buy screen's cart checks and failure contexts, English in both languages.
    "buySupplierRequired", "buyLineQuantityFormat", "buyLinePriceFormat", "buyFailedLoadSuppliers", "buyFailedSearchItem",
    "buyFailedExpiryDate",
};

QSet<QString> placeholders(const QString& text)
{
    QSet<QString> found;
    static const QRegularExpression marker(QStringLiteral("%\\d+"));
    for (auto it = marker.globalMatch(text); it.hasNext();) found.insert(it.next().captured());
    return found;
}

template <class Texts>
void expectBothLanguages(const Texts& english, const Texts& arabic)
{
    const auto rows = rowsOf<Texts>();
    ASSERT_FALSE(rows.empty());
    for (const Row<Texts>& row : rows) {
        SCOPED_TRACE(row.name);
        const QString en = (english.*row.text)();
        const QString ar = (arabic.*row.text)();
        EXPECT_FALSE(en.trimmed().isEmpty());
        EXPECT_FALSE(ar.trimmed().isEmpty());
        if (!kOneLanguageOnly.contains(QString::fromLatin1(row.name))) EXPECT_NE(en, ar);
        EXPECT_EQ(placeholders(en), placeholders(ar)) << en.toStdString() << " | " << ar.toStdString();
    }
}

TEST(TextsTest, EveryTextHasAnEnglishAndAnArabicForm)
{
    expectBothLanguages(S::english(), S::arabic());
    expectBothLanguages(shared::S::english(), shared::S::arabic());
    EXPECT_EQ(S::english().localeName(), QStringLiteral("en"));
    EXPECT_EQ(S::arabic().localeName(), QStringLiteral("ar"));
}

TEST(TextsTest, TextsWithValuesAreFilledInEachLanguage)
{
    struct Case {
        const char* what;
        QString english;
        QString arabic;
        const char* expectedEnglish;
        const char* expectedArabic;
    };
    const S& en = S::english();
    const S& ar = S::arabic();
    const std::vector<Case> cases = {
        {"copied", en.copiedToClipboard("Email"), ar.copiedToClipboard("Email"), "Email copied to clipboard",
         "تم نسخ Email إلى الحافظة"},
        {"wait", en.tryAgainIn(30), ar.tryAgainIn(30), "Too many failed attempts. Try again in 30 s",
         "محاولات فاشلة كثيرة. حاول مرة أخرى بعد 30 ثانية"},
        {"too old, named", en.clientTooOld("2.1.0"), ar.clientTooOld("2.1.0"),
         "This version is too old for the cloud; update to 2.1.0", "هذا الإصدار أقدم من أن يقبله السحاب؛ حدّث إلى 2.1.0"},
        {"too old, unnamed", en.clientTooOld(QString()), ar.clientTooOld(QString()),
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

TEST(TextsTest, TheActiveLanguageChoosesTheTexts)
{
    for (const auto& [language, code] : {std::pair{UiLanguage::NoView, "en"}, std::pair{UiLanguage::English, "en"},
                                         std::pair{UiLanguage::Arabic, "ar"}}) {
        ActiveLanguage::set(language);
        EXPECT_EQ(S::of().localeName(), QString::fromLatin1(code));
    }
    ActiveLanguage::set(UiLanguage::NoView);
}

}  // namespace
