// Credit and debit notes through their dialogs: the worked figures and the stored note,
// stock left alone, the cap that returns and credit notes share, and the price field.
#include "sale_corrections_fixture.h"

#include "korval_pos/widgets/sales/credit_note_dialog.h"
#include "korval_pos/widgets/sales/debit_note_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

class PriceNoteDialogTest : public SaleCorrectionsFixture {
protected:
    PriceNoteDialog* open(bool credit, const Sell& sale)
    {
        m_changed.reset();
        const auto done = [this](bool changed) { m_changed = changed; };
        if (credit) return CreditNoteDialog::ask(window().modals(), app(), *service().salesHelper, sale, done);
        return DebitNoteDialog::ask(window().modals(), app(), *service().salesHelper, sale, done);
    }
    std::optional<bool> m_changed;
};

TEST_F(PriceNoteDialogTest, TheWorkedExampleIsShownStoredAndMovesNoStock)
{
    // Cake 3 at 100.00 with 15.00 tax a unit: 345.00.
    const Sell sale = sell({priced(QStringLiteral("cake-piece"), 3, 100)});
    struct Case {
        const char* name;
        bool credit;
        const char* typed;
        const char* type;
        QString badge, total, done;
    };
    const Case cases[] = {
        {"credit", true, "80", "CreditNote", QStringLiteral("Credit: 60.00 SDG"),
         QStringLiteral("Total Credit: 69.00 SDG"), QStringLiteral("Credit note created successfully. Total: 69.00")},
        {"debit", false, "120", "DebitNote", QStringLiteral("Debit: 60.00 SDG"),
         QStringLiteral("Total Additional: 69.00 SDG"),
         QStringLiteral("Debit note created successfully. Additional amount: 69.00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double stock = stockOf(QStringLiteral("cake"));
        const long long moves = movements();
        PriceNoteDialog* dialog = open(c.credit, sale);
        EXPECT_EQ(dialog->invoiceLine()->text(), QStringLiteral("Invoice No: #") + sale.invoiceNo);
        EXPECT_TRUE(dialog->priceError(0)->isVisibleTo(dialog));
        EXPECT_FALSE(dialog->saveButton()->isEnabled());
        QTest::keyClicks(dialog->priceField(0), QString::fromLatin1(c.typed));
        EXPECT_FALSE(dialog->priceError(0)->isVisibleTo(dialog));
        EXPECT_EQ(dialog->badge(0)->text(), c.badge);
        EXPECT_EQ(dialog->summarySubtotal()->text(), QStringLiteral("Subtotal: 60.00 SDG"));
        EXPECT_EQ(dialog->summaryTax()->text(), QStringLiteral("Tax: 9.00 SDG"));
        EXPECT_EQ(dialog->summaryTotal()->text(), c.total);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        ASSERT_EQ(m_changed, std::optional<bool>(true));
        EXPECT_TRUE(floating(FloatingMessage::Kind::Success).last().endsWith(c.done));

        const std::vector<Sell> notes = documentsOf(sale, c.type);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NEAR(notes[0].total, 69, 1e-9);
        ASSERT_EQ(notes[0].items.size(), 1u);
        EXPECT_DOUBLE_EQ(notes[0].items[0].qty, 3);
        EXPECT_NEAR(notes[0].items[0].price, 20, 1e-9);
        EXPECT_NEAR(notes[0].items[0].tax, 3, 1e-9);
        EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("cake")), stock);
        EXPECT_EQ(movements(), moves);
    }
}

TEST_F(PriceNoteDialogTest, ACreditCannotTakeTheSaleBeyondWhatItTookWithItsReturns)
{
    const Sell sale = sell({priced(QStringLiteral("cake-piece"), 3, 100)});
    // Two of three back: 230.00 of 345.00 refunded.
    SellItem two = sale.items[0];
    two.qty = 2;
    ASSERT_TRUE(sales().processReturn(*app().user(), *sale.id, {two}, QString(), ReturnKind::Lines));

    PriceNoteDialog* dialog = open(true, sale);
    // What no price reads as stays as typed and reads as no number; 0 credits the whole
    // line (345.00).
    QTest::keyClicks(dialog->priceField(0), QStringLiteral("-0a.5.1"));
    EXPECT_EQ(dialog->priceField(0)->text(), QStringLiteral("-0a.5.1"));
    EXPECT_FALSE(dialog->priceField(0)->value());
    dialog->priceField(0)->clear();
    QTest::keyClicks(dialog->priceField(0), QStringLiteral("0"));
    const long long docs = documents();
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(floating(FloatingMessage::Kind::Error)
                    .last()
                    .endsWith(QStringLiteral("Credit amount cannot exceed original sale total")));
    EXPECT_FALSE(m_changed);
    EXPECT_EQ(documents(), docs);

    // 80.00 a unit credits 69.00: 299.00 in all, within the sale.
    dialog->priceField(0)->clear();
    QTest::keyClicks(dialog->priceField(0), QStringLiteral("80"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_EQ(m_changed, std::optional<bool>(true));
    EXPECT_EQ(documents(), docs + 1);
}

}  // namespace
}  // namespace korval::test
