// The program's posting notes, stored in English, as a document prints them in either
// language; a person's own note kept as written, isolated where the page runs the other
// way.
#include "korval_shared/l10n/posting_notes.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

QString fsi(const char* value) { return QChar(0x2068) + QString::fromUtf8(value) + QChar(0x2069); }

TEST(PostingNotesTest, KnownNotesPrintInTheDocumentsLanguageAndFreeTextKeepsItsOrder)
{
    const struct {
        const char* stored;
        QString arabic;
        QString english;
    } cases[] = {
        {"Cash", QStringLiteral("نقدي"), QStringLiteral("Cash")},
        {"  Items revenue ", QStringLiteral("إيراد الأصناف"), QStringLiteral("Items revenue")},
        {"AR", QStringLiteral("ذمم العميل"), QStringLiteral("AR")},
        {"Cash refund", QStringLiteral("استرداد نقدي"), QStringLiteral("Cash refund")},
        {"Sale 000001245", QStringLiteral("بيع ") + fsi("000001245"), QStringLiteral("Sale 000001245")},
        {"Credit Note 000000321", QStringLiteral("إشعار دائن ") + fsi("000000321"), QStringLiteral("Credit Note 000000321")},
        {"Purchase 000000007 - Delayed Payment", QStringLiteral("شراء ") + fsi("000000007") + QStringLiteral(" - دفع آجل"),
         QStringLiteral("Purchase 000000007 - Delayed Payment")},
        {"Delivery VAT", QStringLiteral("ضريبة ") + fsi("Delivery"), QStringLiteral("Delivery VAT")},
        {"Purchase Return 000001246", QStringLiteral("مرتجع شراء ") + fsi("000001246"),
         QStringLiteral("Purchase Return 000001246")},
        {"Purchase Return 000000008 - Cash", QStringLiteral("مرتجع شراء ") + fsi("000000008") + QStringLiteral(" - نقدي"),
         QStringLiteral("Purchase Return 000000008 - Cash")},
        // A debit note's VAT: the program's own name, not a fee's.
        {"Additional revenue VAT", QStringLiteral("ضريبة إيراد إضافي"), QStringLiteral("Additional revenue VAT")},
        {"Produce 3.0 × Bread (unit cost 8.50)",
         QStringLiteral("إنتاج ") + fsi("3.0") + QStringLiteral(" × ") + fsi("Bread") + QStringLiteral(" (تكلفة الوحدة ") + fsi("8.50") +
             QStringLiteral(")"),
         QStringLiteral("Produce 3.0 × Bread (unit cost 8.50)")},
        // A person's own words: as written, a Latin one isolated on an Arabic page and
        // an Arabic one on an English page.
        {"V1 receipt from Ahmed", fsi("V1 receipt from Ahmed"), QStringLiteral("V1 receipt from Ahmed")},
        {"إيجار المحل", QStringLiteral("إيجار المحل"), fsi("إيجار المحل")},
        {"", QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(printedPostingNote(QString::fromUtf8(c.stored), true), c.arabic);
        EXPECT_EQ(printedPostingNote(QString::fromUtf8(c.stored), false), c.english);
    }
}

}  // namespace
}  // namespace korval
