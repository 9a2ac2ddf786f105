// The application's number field, typed into key by key in both languages: every text
// is taken exactly or refused with its word under the field, and the field never
// rewrites what was typed; the word follows a language switch; keypad keys.
#include "../checkout/typed_text.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_shared/l10n/active_language.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace korval::test {
namespace {

class NumberFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.resize(400, 200);
        auto* column = new QVBoxLayout(&root);
        root.show();
        root.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
        (void)column;
    }
    void TearDown() override
    {
        ActiveLanguage::set(UiLanguage::NoView);
        root.setLayoutDirection(Qt::LeftToRight);
    }
    void setLanguage(bool arabic)
    {
        // As the window switches: the texts first, then the direction.
        ActiveLanguage::set(arabic ? UiLanguage::Arabic : UiLanguage::English);
        root.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    }
    // A field and its message line, as a form lays them out.
    std::pair<NumberField*, QLabel*> addField(const NumberRule& rule)
    {
        auto* field = new NumberField(rule, &root);
        QLabel* message = makeFieldError(&root);
        showNumberFaults(field, message);
        root.layout()->addWidget(field);
        root.layout()->addWidget(message);
        field->show();
        field->setFocus();
        return {field, message};
    }

    QWidget root;
};

TEST_F(NumberFieldTest, TypedTextIsTakenExactlyOrRefusedWithItsWordInEitherLanguage)
{
    const NumberRule quantity = NumberRule::quantity();
    const NumberRule amount = NumberRule::amount();
    struct Case {
        const char* what;
        QString typed;
        NumberRule rule;
        std::optional<double> value;
        const char* english;  // the word under the field; "" when none
        const char* arabic;
    };
    const std::vector<Case> cases = {
        {"a comma", QStringLiteral("1,5"), amount, {}, "Use . for decimals", "استخدم . أو ٫ للكسور"},
        {"an exponent", QStringLiteral("1e15"), quantity, {}, "Digits only", "أرقام فقط"},
        {"a minus where none is taken", QStringLiteral("-2"), quantity, {}, "No negative numbers", "لا تقبل الأرقام السالبة"},
        {"a minus where one is taken", QStringLiteral("-2"), quantity.withNegatives(), -2.0, "", ""},
        {"five hundred", QStringLiteral("500"), amount, 500.0, "", ""},
        {"sixteen digits", QStringLiteral("1234567890123456"), amount, {}, "At most 999,999,999.99",
         "الحد الأقصى \u2068999,999,999.99\u2069"},
        {"Arabic-Indic", QStringLiteral("١٢٫٥"), quantity, 12.5, "", ""},
        {"ten to the fifteenth", QStringLiteral("1000000000000000"), quantity, {}, "At most 1,000,000",
         "الحد الأقصى \u20681,000,000\u2069"},
        {"infinity", QStringLiteral("inf"), amount, {}, "Digits only", "أرقام فقط"},
        {"not a number", QStringLiteral("nan"), amount, {}, "Digits only", "أرقام فقط"},
        {"blank", QString(), amount, {}, "", ""},
        {"two separators", QStringLiteral("1.2.3"), amount, {}, "One decimal point only", "فاصلة عشرية واحدة فقط"},
        {"a third decimal", QStringLiteral("1.257"), quantity, {}, "At most 2 decimals", "2 منازل عشرية على الأكثر"},
        {"a percent beyond 100", QStringLiteral("100.5"), NumberRule::percent(), {}, "At most 100",
         "الحد الأقصى \u2068100\u2069"},
        {"a fraction of a count", QStringLiteral("10.5"), NumberRule::count(), {}, "Whole numbers only",
         "أعداد صحيحة فقط"},
    };
    for (const bool arabic : {false, true}) {
        setLanguage(arabic);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (arabic ? " (ar)" : " (en)"));
            auto [field, message] = addField(c.rule);
            typeText(field, c.typed);
            // What was typed stays as typed: nothing is dropped or rewritten.
            EXPECT_EQ(field->text(), c.typed);
            EXPECT_EQ(field->value(), c.value);
            const QString word = QString::fromUtf8(arabic ? c.arabic : c.english);
            EXPECT_EQ(field->faultText(), word);
            EXPECT_EQ(fieldErrorText(message), word);
            // Enter goes on to the owner, which asks for a number it can take.
            EXPECT_EQ(field->missingText().isEmpty(), c.value.has_value());
            delete field;
            delete message;
        }
    }
}

TEST_F(NumberFieldTest, TheWordFollowsEditsAndALanguageSwitch)
{
    setLanguage(false);
    auto [field, message] = addField(NumberRule::amount());
    typeText(field, QStringLiteral("12,5"));
    EXPECT_EQ(fieldErrorText(message), QStringLiteral("Use . for decimals"));
    setLanguage(true);
    EXPECT_EQ(fieldErrorText(message), QStringLiteral("استخدم . أو ٫ للكسور"));
    // Mended by hand: the comma taken out, a point typed in its place.
    field->setCursorPosition(3);
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, QStringLiteral("."));
    EXPECT_EQ(field->text(), QStringLiteral("12.5"));
    EXPECT_EQ(field->value(), 12.5);
    EXPECT_EQ(fieldErrorText(message), QString());
    EXPECT_EQ(field->missingText(), QString());
    // Blank is no refusal while typing; the owner asks for a number.
    field->clear();
    EXPECT_EQ(fieldErrorText(message), QString());
    EXPECT_EQ(field->missingText(), QStringLiteral("أدخل رقمًا"));
}

TEST_F(NumberFieldTest, KeypadKeysRefuseWhatTheRuleDoesNotTake)
{
    setLanguage(false);
    auto [field, message] = addField(NumberRule::quantity());
    struct Step {
        QChar key;
        bool taken;
        const char* text;  // the field after the key
        const char* word;
    };
    const std::vector<Step> steps = {
        {u'.', true, ".", ""},     {u'5', true, "0.5", ""}, {u'.', false, "0.5", "One decimal point only"},
        {u'2', true, "0.52", ""},  {u'7', false, "0.52", "At most 2 decimals"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(1, static_cast<char>(step.key.unicode())));
        EXPECT_EQ(field->appendKey(step.key), step.taken);
        EXPECT_EQ(field->text(), QString::fromLatin1(step.text));
        EXPECT_EQ(fieldErrorText(message), QString::fromLatin1(step.word));
    }
    EXPECT_EQ(field->value(), 0.52);
    field->setText(QStringLiteral("999999"));
    EXPECT_FALSE(field->appendKey(u'9'));
    EXPECT_EQ(field->text(), QStringLiteral("999999"));
    EXPECT_EQ(fieldErrorText(message), QStringLiteral("At most 1,000,000"));
    // No zero before a whole number.
    field->setText(QStringLiteral("0"));
    EXPECT_TRUE(field->appendKey(u'7'));
    EXPECT_EQ(field->text(), QStringLiteral("7"));
}

// A pressed key goes where the same key of the keyboard goes: in place of the selection,
// else at the cursor; each text then ends as typing it would, or the key is refused with
// its word and the text and cursor stay.
TEST_F(NumberFieldTest, APressedKeyGoesWhereTheKeyboardPutsIt)
{
    setLanguage(false);
    auto [field, message] = addField(NumberRule::amount());
    struct Case {
        const char* text;
        int from;    // the selection's start, or the cursor
        int length;  // the selection's length, 0: none
        QChar key;
        const char* after;
        int cursor;  // after the key
        const char* word;
    };
    const std::vector<Case> cases = {
        {"82.00", 0, 5, u'1', "1", 1, ""},                      // the amount due, selected
        {"140.00", 0, 6, u'5', "5", 1, ""},
        {"1.50", 0, 4, u'.', ".", 1, ""},
        {"5", 0, 0, u'.', "0.5", 2, ""},                      // a 0 before the point
        {"50", 1, 0, u'2', "520", 2, ""},                       // at the cursor
        {"50", 0, 0, u'1', "150", 1, ""},
        {"12.34", 2, 3, u'9', "129", 3, ""},                   // part of it selected
        {"0", 1, 0, u'7', "7", 1, ""},                          // no zero before a whole number
        {"82.00", 5, 0, u'1', "82.00", 5, "At most 2 decimals"},  // refused, the text stays
        {"5.5", 1, 0, u'.', "5.5", 1, "One decimal point only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" + ") + static_cast<char>(c.key.unicode()));
        field->setText(QString::fromLatin1(c.text));
        if (c.length > 0) field->setSelection(c.from, c.length);
        else field->setCursorPosition(c.from);
        EXPECT_EQ(field->pressKey(c.key), QLatin1String(c.word).isEmpty());
        EXPECT_EQ(field->text(), QString::fromLatin1(c.after));
        EXPECT_EQ(field->cursorPosition(), c.cursor);
        EXPECT_EQ(fieldErrorText(message), QString::fromUtf8(c.word));
    }
    // appendKey keeps to the end whatever is selected.
    field->setText(QStringLiteral("1.0"));
    field->selectAll();
    EXPECT_TRUE(field->appendKey(u'5'));
    EXPECT_EQ(field->text(), QStringLiteral("1.05"));
}

}  // namespace
}  // namespace korval::test
