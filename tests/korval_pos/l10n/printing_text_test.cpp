// Why a document was not printed, in each language: the sentences the cashier has always
// read, the printer's name, the exit code and the program's report isolated in Arabic.
#include "korval_pos/services/isolate_marks.h"

#include "korval_pos/l10n/printing_text.h"
#include "korval_pos/l10n/shell_texts.h"

#include <gtest/gtest.h>

#include <vector>

namespace korval::test {
namespace {

// The marks enclose the value alone. For a printer, the quotation marks of the sentence therefore
// stay outside the isolate.
QString isolatedValue(const char* value) { return QChar(0x2068) + QString::fromUtf8(value) + QChar(0x2069); }

// The same failure goes through printFailureText, which takes the texts, and printFailureCard,
// which takes a language. Both routes must end in the same sentence.
TEST(PrintingTextTest, EachFailureInEachLanguageReadsAsBefore)
{
    using Code = PrintFailure::Code;
    struct Case {
        // Rows set only the fields they need; the others keep their defaults, which is how a
        // PrinterFailed without a detail is made.
        PrintFailure failure;
        const char* english;
        const char* arabic;
        std::vector<const char*> isolatedValues;  // Arabic: each between isolate marks
    };
    // ProgramCrashed carries the detail "segfault", yet neither sentence shows it. PrinterFailed
    // adds its detail after one space when there is one; without it the sentence ends at the full
    // stop, and the Arabic has two isolates, not an empty third. A negative exit code keeps its
    // sign: "code -2".
    const std::vector<Case> cases = {
        {{.code = Code::ProgramMissing, .detail = QStringLiteral("/opt/pos_printer")},
         "The printing program is missing: /opt/pos_printer", "برنامج الطباعة غير موجود: /opt/pos_printer",
         {"/opt/pos_printer"}},
        {{.code = Code::ProgramNotStarted, .detail = QStringLiteral("Permission denied")},
         "The printing program could not be started: Permission denied", "تعذر تشغيل برنامج الطباعة: Permission denied",
         {"Permission denied"}},
        {{.code = Code::PrinterTimedOut, .printer = QStringLiteral("Kitchen 2")},
         "The printer \"Kitchen 2\" did not answer in time.", "لم تستجب الطابعة \"Kitchen 2\" في الوقت المحدد.",
         {"Kitchen 2"}},
        {{.code = Code::ProgramCrashed, .printer = QStringLiteral("Till"), .detail = QStringLiteral("segfault")},
         "The printing program stopped while printing on \"Till\".", "توقف برنامج الطباعة أثناء الطباعة على \"Till\".",
         {"Till"}},
        {{.code = Code::PrinterFailed, .printer = QStringLiteral("Main"), .exitCode = 3, .detail = QStringLiteral("queue disabled")},
         "The printer \"Main\" could not print (code 3). queue disabled",
         "تعذرت الطباعة على \"Main\" (الرمز 3). queue disabled", {"Main", "3", "queue disabled"}},
        {{.code = Code::PrinterFailed, .printer = QStringLiteral("Main"), .exitCode = -2},
         "The printer \"Main\" could not print (code -2).", "تعذرت الطباعة على \"Main\" (الرمز -2).", {"Main", "-2"}},
        {{.code = Code::NoShop}, "The shop information is missing, so the document cannot be printed.",
         "بيانات المتجر غير موجودة، لذا لا يمكن طباعة المستند.", {}},
        {{.code = Code::NoPrimaryPrinter}, "No primary printer is set. Choose one in the printer settings.",
         "لا توجد طابعة رئيسية. اخترها من إعدادات الطابعات.", {}},
        {{.code = Code::DocumentNotWritten, .detail = QStringLiteral("disk full")},
         "The document could not be written: disk full", "تعذرت كتابة المستند: disk full", {"disk full"}},
        {{.code = Code::NoA4Layout}, "The A4 layout of this document is not available.", "تصميم A4 لهذا المستند غير متاح.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        // No isolates are removed before the English comparisons, so a mark in an English sentence
        // would fail here.
        EXPECT_EQ(printFailureText(c.failure, ShellTexts::english()), QString::fromUtf8(c.english));
        const MessageData english = printFailureCard(c.failure, UiLanguage::English);
        EXPECT_EQ(english.title, QStringLiteral("Printing failed"));
        EXPECT_EQ(english.message, QString::fromUtf8(c.english));
        // Without a view the card is worded in English.
        EXPECT_EQ(printFailureCard(c.failure, UiLanguage::NoView).message, QString::fromUtf8(c.english));

        // NoLocalisation gives the Arabic card here, whereas the alert cards answer the same value
        // in English. The two defaults are separate, so a change to one should not be carried over
        // to the other.
        for (UiLanguage rtl : {UiLanguage::Arabic, UiLanguage::NoLocalisation}) {
            const MessageData arabic = printFailureCard(c.failure, rtl);
            EXPECT_EQ(arabic.title, QStringLiteral("تعذرت الطباعة"));
            EXPECT_EQ(withoutIsolates(arabic.message), QString::fromUtf8(c.arabic));
            // Together with the search below, this leaves no room for further isolates: a code 3
            // failure with a detail has exactly three, for the name, the code and the report. Rows
            // without values must have none.
            EXPECT_EQ(arabic.message.count(QChar(0x2068)), static_cast<qsizetype>(c.isolatedValues.size()));
            for (const char* value : c.isolatedValues) EXPECT_TRUE(arabic.message.contains(isolatedValue(value))) << value;
        }
        // Compared with the marks left in, so both routes must also isolate the same values in the
        // same places.
        EXPECT_EQ(printFailureText(c.failure, ShellTexts::arabic()), printFailureCard(c.failure, UiLanguage::Arabic).message);
    }
}

// With the name put in first and the code in a second pass, the name's own "%2" could be filled
// too, giving "Bar 7" in place of "Bar %2".
TEST(PrintingTextTest, ThePrintersNameIsTakenAsItIs)
{
    // A name holding a placeholder is not filled with the exit code.
    const PrintFailure failure{.code = PrintFailure::Code::PrinterFailed, .printer = QStringLiteral("Bar %2"), .exitCode = 7};
    EXPECT_EQ(printFailureText(failure, ShellTexts::english()), QStringLiteral("The printer \"Bar %2\" could not print (code 7)."));
}

}  // namespace
}  // namespace korval::test
