/*
 * Pins the texts, shortcut keys and rules of the payment kinds, and the stored texts of the
 * correction documents. Tables of expected values are checked in both directions, from kind to
 * text and from text to kind, so a change on one side alone fails. The two families of texts must
 * stay apart: a payment text may not count as a correction or a refund. The refund answer also has
 * to agree with lowersFigures.
 */
#include "korval_shared/models/payment_kind.h"
#include "korval_shared/utils/trade_figures.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

TEST(PaymentKind, EachKindKeepsItsStoredTextKeyAndRules)
{
    struct Case {
        PaymentKind kind;
        const char* stored;
        Qt::Key key;
        const char* keyLabel;
        bool paysNow, needsCustomer, splits;
    };
    const Case cases[] = {
        {PaymentKind::Cash, "Cash", Qt::Key_F7, "F7", true, false, false},
        {PaymentKind::EPayment, "E-Payment", Qt::Key_F8, "F8", true, false, false},
        {PaymentKind::Dual, "Dual", Qt::Key_F9, "F9", true, false, true},
        {PaymentKind::Delayed, "Delayed", Qt::Key_F10, "F10", false, true, false},
    };
    // Fatal on a mismatch, because the loop indexes all() by the table's positions and would read
    // past the end of a shorter list.
    ASSERT_EQ(PaymentKind::all().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(PaymentKind::all()[i], c.kind);  // the screens' order
        EXPECT_EQ(c.kind.stored().toUtf8(), QByteArray(c.stored));
        EXPECT_EQ(c.kind.key(), c.key);
        EXPECT_EQ(c.kind.keyLabel(), QLatin1String(c.keyLabel));
        EXPECT_EQ(c.kind.paysNow(), c.paysNow);
        EXPECT_EQ(c.kind.needsCustomer(), c.needsCustomer);
        EXPECT_EQ(c.kind.splits(), c.splits);
        EXPECT_EQ(PaymentKind::fromStored(QString::fromUtf8(c.stored)), c.kind);
        EXPECT_FALSE(isCorrection(c.kind.stored()));
        EXPECT_FALSE(isRefund(c.kind.stored()));
    }
}

TEST(PaymentKind, OnlyTheExactStoredTextsAreKinds)
{
    // Matching is exact: another case, a space at either end or a lost hyphen makes the text
    // unknown, and so does a correction text such as Return.
    for (const char* text : {"", "cash", "CASH", " Cash", "Cash ", "EPayment", "E-payment", "Return", "Deposit", "نقدي"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(PaymentKind::fromStored(QString::fromUtf8(text)).has_value());
    }
}

TEST(DocumentType, CorrectionsKeepTheirStoredTextsAndAgreeWithTheFigures)
{
    struct Case {
        DocumentType type;
        const char* stored;
        bool refund;
    };
    // DebitNote is the row that separates the two questions: it is a correction but not a refund,
    // so it must not lower the figures.
    const Case cases[] = {
        {DocumentType::Return, "Return", true},
        {DocumentType::CreditNote, "CreditNote", true},
        {DocumentType::DebitNote, "DebitNote", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const QString stored = QString::fromUtf8(c.stored);
        EXPECT_EQ(storedType(c.type).toUtf8(), QByteArray(c.stored));
        EXPECT_EQ(documentTypeOf(stored), c.type);
        EXPECT_TRUE(isCorrection(stored));
        EXPECT_EQ(isRefund(stored), c.refund);
        EXPECT_EQ(lowersFigures(stored), c.refund);  // the reports count refunds the same way
    }
    for (const char* text : {"", "return", "Credit Note", "Cash", "Debitnote"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(documentTypeOf(QString::fromUtf8(text)).has_value());
        EXPECT_FALSE(isCorrection(QString::fromUtf8(text)));
    }
}

}  // namespace
}  // namespace korval
