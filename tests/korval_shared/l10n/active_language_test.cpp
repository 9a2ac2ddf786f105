/*
 * Runs the display-name functions under each UI language, with the English name present, empty and
 * absent. Names are looked up through a process-wide active language, so the test sets it per case
 * and a guard restores it at the end.
 */
#include "korval_shared/l10n/active_language.h"

#include <gtest/gtest.h>

using namespace korval;

namespace {
// Saves the language when constructed and restores it on leaving the scope, also when an assertion
// returns early.
struct LanguageGuard {
    UiLanguage saved = ActiveLanguage::current();
    ~LanguageGuard() { ActiveLanguage::set(saved); }
};
}  // namespace

TEST(ActiveLanguageTest, DisplayNameVariants)
{
    LanguageGuard guard;
    const QString ar = QString::fromUtf8("سكر");
    const std::optional<QString> en = QStringLiteral("Sugar");
    // An optional that holds an empty string, distinct from std::nullopt; both fall back to the
    // Arabic name.
    const std::optional<QString> emptyEn = QString();
    const std::optional<QString> blankEn = QStringLiteral("  ");
    const struct {
        UiLanguage lang;
        std::optional<QString> code;
        QString item, itemEmptyEn, unit, unitEmptyEn;
    } cases[] = {
        {UiLanguage::NoView, std::nullopt, ar, ar, ar, ar},
        {UiLanguage::NoLocalisation, std::nullopt, *en, ar, ar, ar},
        {UiLanguage::Arabic, QStringLiteral("ar"), ar, ar, ar, ar},
        {UiLanguage::English, QStringLiteral("en"), *en, ar, *en, ar},
    };
    for (const auto& c : cases) {
        ActiveLanguage::set(c.lang);
        EXPECT_EQ(ActiveLanguage::code(), c.code);
        EXPECT_EQ(displayNameOf(ar, en), c.item);
        EXPECT_EQ(displayNameOf(ar, emptyEn), c.itemEmptyEn);
        EXPECT_EQ(displayNameOf(ar, std::nullopt), ar);
        EXPECT_EQ(unitDisplayNameOf(ar, en), c.unit);
        EXPECT_EQ(unitDisplayNameOf(ar, emptyEn), c.unitEmptyEn);
        // Fees ignore the language altogether.
        EXPECT_EQ(feeDisplayNameOf(ar, en), *en);
        EXPECT_EQ(feeDisplayNameOf(ar, blankEn), ar);
    }
}
