// Credit and debit notes through their dialogs: the worked figures and the stored note,
// stock left alone, the cap that returns and credit notes share, and the price field.
#include "sale_corrections_fixture.h"
#include "../../screens/screenshot_support.h"
#include "../../screens/painted_text.h"
#include "test_fixtures/shop_owner.h"

#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/l10n/sales_texts.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_shared/utils/extensions.h"

#include "korval_pos/widgets/sales/credit_note_dialog.h"
#include "korval_pos/widgets/sales/debit_note_dialog.h"

#include <QComboBox>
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
         // A walk-in customer owes nothing: the raise is paid at the till.
         QStringLiteral("Debit note created successfully. Additional amount: 69.00\nPaid at the till: 69.00")},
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
    // Two of three back: 230.00 of 345.00 refunded; the customer holds one.
    SellItem two = sale.items[0];
    two.qty = 2;
    ASSERT_TRUE(sales().processReturn(*app().user(), *sale.id, {two}, QString(), ReturnKind::Lines));

    PriceNoteDialog* dialog = open(true, sale);
    // What no price reads as stays as typed and reads as no number; 0 credits the whole
    // unit still held (115.00): 345.00 in all, within the sale.
    QTest::keyClicks(dialog->priceField(0), QStringLiteral("-0a.5.1"));
    EXPECT_EQ(dialog->priceField(0)->text(), QStringLiteral("-0a.5.1"));
    EXPECT_FALSE(dialog->priceField(0)->value());
    dialog->priceField(0)->clear();
    QTest::keyClicks(dialog->priceField(0), QStringLiteral("0"));
    EXPECT_EQ(dialog->summaryTotal()->text(), QStringLiteral("Total Credit: 115.00 SDG"));
    const long long docs = documents();
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_EQ(m_changed, std::optional<bool>(true));
    EXPECT_EQ(documents(), docs + 1);

    // Nothing is left to credit: the same again would pass the sale.
    PriceNoteDialog* again = open(true, sale);
    QTest::keyClicks(again->priceField(0), QStringLiteral("0"));
    QTest::mouseClick(again->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(floating(FloatingMessage::Kind::Error)
                    .last()
                    .endsWith(QStringLiteral("Credit amount cannot exceed original sale total")));
    EXPECT_FALSE(m_changed);
    EXPECT_EQ(documents(), docs + 1);
}

TEST_F(PriceNoteDialogTest, ADebitNoteChargesWhatTheCustomerStillHoldsAndSaysWhoOwesIt)
{
    // On Huda's account: cake 2 at 100.00 and a coffee (23.00), 253.00; a credit note of
    // 5.75 on the coffee; one cake back (115.00). A raise of 1.00 on the cake is charged
    // on the one she holds: 1.15, and the sale then stands at 133.40.
    Sell given{.user = QStringLiteral("seller"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Delayed"),
               .items = {priced(QStringLiteral("cake-piece"), 2, 100), line(QStringLiteral("coffee-cup"), 1)}};
    given.total = SalesHelper::calculateTotalWithTax(given.items);
    given.tax = SalesHelper::calculateTotalTax(given.items);
    given.customer = customerHuda.id;
    given.customerName = customerHuda.name;
    const Outcome<Sell> made = sales().createSale(*app().user(), given);
    ASSERT_TRUE(made);
    const Sell sale = *made;
    ASSERT_NEAR(sale.total, 253, 1e-9);
    SellItem credit = sale.items[1];
    credit.id.reset();
    credit.sourceLineId = sale.items[1].id;
    credit.price = 5;
    credit.tax = 0.75;
    ASSERT_TRUE(sales().createCreditNote(*app().user(), *sale.id, {credit}, QString()));
    ASSERT_TRUE(sales().processReturn(*app().user(), *sale.id, {sale.items[0].copyWith(1.0)}, QString(), ReturnKind::Lines));
    const double owedBefore = sales().accountById(*customerHuda.id)->balance;

    PriceNoteDialog* dialog = open(false, sale);
    EXPECT_FALSE(dialog->owedBy());  // the sale names its customer
    EXPECT_TRUE(dialog->quantityLabel(0)->text().startsWith(QStringLiteral("Quantity: 1.0"))) << dialog->quantityLabel(0)->text().toStdString();
    QTest::keyClicks(dialog->priceField(0), QStringLiteral("101"));
    EXPECT_EQ(dialog->summaryTotal()->text(), QStringLiteral("Total Additional: 1.15 SDG"));
    EXPECT_EQ(dialog->newTotal()->text(), QStringLiteral("New Total: 133.40 SDG"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_EQ(m_changed, std::optional<bool>(true));
    EXPECT_TRUE(floating(FloatingMessage::Kind::Success)
                    .last()
                    .endsWith(QStringLiteral("Additional amount: 1.15\nOwed by Huda Salem: 1.15")));
    const std::vector<Sell> notes = documentsOf(sale, "DebitNote");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_DOUBLE_EQ(notes[0].items.at(0).qty, 1);
    EXPECT_NEAR(notes[0].total, 1.15, 1e-9);
    EXPECT_NEAR(sales().accountById(*customerHuda.id)->balance - owedBefore, 1.15, 1e-9);

    // A walk-in sale: the dialog asks who owes the raise, and Omar's account carries it.
    const Sell walkIn = sell({line(QStringLiteral("coffee-cup"), 2)});
    const double omarBefore = sales().accountById(*customerOmar.id)->balance;
    PriceNoteDialog* asked = open(false, walkIn);
    ASSERT_TRUE(asked->owedBy());
    EXPECT_EQ(asked->owedBy()->itemText(0), QStringLiteral("Paid now at the till"));
    const int omar = asked->owedBy()->findText(customerOmar.name);
    ASSERT_GT(omar, 0);
    asked->owedBy()->setCurrentIndex(omar);
    QTest::keyClicks(asked->priceField(0), QStringLiteral("21"));
    QTest::mouseClick(asked->saveButton(), Qt::LeftButton);
    ASSERT_EQ(m_changed, std::optional<bool>(true));
    const std::vector<Sell> raised = documentsOf(walkIn, "DebitNote");
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].customer, customerOmar.id);
    EXPECT_NEAR(sales().accountById(*customerOmar.id)->balance - omarBefore, raised[0].total, 1e-9);
    for (const auto& [no, debit, credit] : entryOf(*raised[0].id)) EXPECT_NE(no, QStringLiteral("125"));
}


// A raise named as owed by an account that is no longer a customer's is refused with the
// note's own reason, not the checkout's; the note made then says its amount and where it
// was paid on two lines of the message, on the display, in both languages.
TEST_F(PriceNoteDialogTest, ARaiseOwedByNoCustomerSaysWhyAndTheDoneMessageReadsAsTwoSentences)
{
    int n = 0;
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        app().setLocale(QString::fromLatin1(code));
        window().resize(1366, 768);
        const SalesTexts& s = SalesTexts::of();
        ++n;
        Account gone = sampleAccount(QStringLiteral("cust-gone-%1").arg(n), QStringLiteral("1259%1").arg(n),
                                     QStringLiteral("debtor"), QStringLiteral("125"));
        gone.name = QStringLiteral("Sami %1").arg(n);
        gone = *service().accountHelper->createAccount(shopOwner(), gone);
        const Sell walkIn = sell({line(QStringLiteral("coffee-cup"), 2)});
        PriceNoteDialog* dialog = open(false, walkIn);
        ASSERT_TRUE(dialog->owedBy());
        const int sami = dialog->owedBy()->findText(gone.name);
        ASSERT_GT(sami, 0);
        dialog->owedBy()->setCurrentIndex(sami);
        QTest::keyClicks(dialog->priceField(0), QStringLiteral("21"));
        // Gone while the dialog was open.
        ASSERT_TRUE(service().accountHelper->deleteAccount(shopOwner(), gone));
        const long long docs = documents();
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        ASSERT_FALSE(floating(FloatingMessage::Kind::Error).isEmpty());
        EXPECT_EQ(floating(FloatingMessage::Kind::Error).last(),
                  s.noteDebitFailed() + QStringLiteral(": ") + RefusalTexts::of().noteOwedByNotCustomer());
        EXPECT_NE(m_changed, std::optional<bool>(true));
        EXPECT_EQ(documents(), docs);

        dialog->owedBy()->setCurrentIndex(0);  // paid now at the till
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        ASSERT_EQ(m_changed, std::optional<bool>(true));
        const std::vector<Sell> notes = documentsOf(walkIn, "DebitNote");
        ASSERT_EQ(notes.size(), 1u);
        const QString amount = DoubleActions::formatCurrency(notes[0].total);
        FloatingMessage* done = nullptr;
        for (auto* m : window().findChildren<FloatingMessage*>())
            if (m->kind() == FloatingMessage::Kind::Success) done = m;
        ASSERT_NE(done, nullptr);
        EXPECT_TRUE(done->text().endsWith(s.noteDebitDoneFormat().arg(amount) + QLatin1Char('\n') +
                                          s.notePaidAtTillFormat().arg(amount)))
            << done->text().toStdString();
        // On the display: the two sentences on lines of their own.
        QTest::qWait(100);
        const QStringList lines = paintedLines(done);
        ASSERT_GE(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(lines.last().contains(amount)) << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(lines.first().contains(s.notePaidAtTillFormat().arg(amount)));
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("debit-note-done"), QString::fromLatin1(code)));
        for (auto* m : window().findChildren<FloatingMessage*>()) delete m;
    }
    app().setLocale(QStringLiteral("en"));
}
}  // namespace
}  // namespace korval::test
