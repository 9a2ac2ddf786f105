// Returning a purchase to its supplier through the dialog: the worked example of a
// partial return, then a second one bounded by what is left, then all that is left,
// each checked in the database (the return row, stock, "OUT" movements, the refund
// voucher); the refusals of the data layer and of the role, which write nothing.
#include "../../screens/buy/purchases_shop.h"
#include "../../screens/screenshot_support.h"
#include "../../screens/painted_text.h"

#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_pos/widgets/buy/purchase_return_dialog.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/models/bond.h"
#include "korval_shared/models/stock_movement.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace korval::test {
namespace {

// Drives the return dialog with key and mouse events over purchases stored through the fixture,
// and compares what it shows with what the database then holds. The cases get their dialog from
// open(), which empties m_stored; the dialog's callback fills it, so after a save it tells a
// stored return from a refused one. Counts and stock are read before the click and compared after
// it, which is how a refusal is shown to have written nothing. The partial-return case carries one
// purchase through several dialogs, so its steps depend on their order.
class PurchaseReturnDialogTest : public PurchasesShop {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the window, the app and the users come from it. The
        // user is set last; the refusal case changes it again while a dialog is open.
        PurchasesShop::SetUp();
        openWindow(QStringLiteral("/device-mode"));
        app().setUser(buyer);
    }
    PurchaseReturnDialog* open(const Buy& purchase)
    {
        // A test may open several dialogs in turn. Without this reset the true left by an earlier
        // save would satisfy the check of the next one even if its callback had not run.
        m_stored.reset();
        return PurchaseReturnDialog::ask(window().context().modals, app(), *service().purchaseHelper, purchase,
                                         [this](bool stored) { m_stored = stored; });
    }
    // Subtotal 100, tax 15, discount 5: total 110. Boxes of tea at 10 and pieces at 5.
    Buy example()
    {
        // 5 boxes at 10 and 10 pieces at 5 give 50 + 50 = 100; the tax is per unit, 5 x 1.5 + 10 x
        // 0.75 = 15; the last argument is the discount, so 100 + 15 - 5 = 110. The nullopt stands
        // where another case passes a date.
        return buy({teaLine("tea-box", 5, 10, 1.5), teaLine("tea-piece", 10, 5, 0.75)}, "Cash", QStringLiteral("Nile Traders"),
                   std::nullopt, 5);
    }
    static QStringList summary(PurchaseReturnDialog* d)
    {
        // The order is subtotal, tax, discount, total, and the expected lists must keep it, since
        // the two lists are compared entry by entry as shown text.
        return {d->summarySubtotal()->text(), d->summaryTax()->text(), d->summaryDiscount()->text(), d->summaryTotal()->text()};
    }
    long long documents() { return count("SELECT COUNT(*) AS n FROM purchases"); }
    long long movements() { return count("SELECT COUNT(*) AS n FROM stock_movements"); }
    long long vouchers() { return count("SELECT COUNT(*) AS n FROM bonds"); }
    // EXPECT_FALSE(m_stored) asks whether this is empty: an optional that holds false still counts
    // as true there, so a callback reporting false would fail those checks as well.
    std::optional<bool> m_stored;
};

// One purchase goes through all steps, so each starts from what the earlier ones left: 5 boxes,
// then 3 after returning 2, then none after returning 3. Reordering the steps breaks the expected
// numbers.
TEST_F(PurchaseReturnDialogTest, PartialThenBoundedThenAllThatIsLeftAreStoredWithStockMovementsAndVouchers)
{
    const Buy purchase = example();
    ASSERT_NEAR(purchase.total, 110, 1e-9);
    struct Step {
        const char* name;
        const char* refused;  // typed first and refused with its word, then cleared; nullptr: none
        const char* boxes;    // typed into the box line; nullptr: "Full Return"
        // What the dialog must offer when it opens, before the step types anything.
        double boxesAvailable, piecesAvailable;
        const char* boxesField;  // the field after typing
        QStringList shown;       // subtotal, tax, discount, total
        double stockDown;        // pieces
    };
    // The discount is shared out by subtotal. 2 boxes are 20 of 100, so they carry 5 x 20 / 100 =
    // 1 of it, and 20 + 3 - 1 = 22. A box holds 12 pieces, hence 24 off the stock. The three
    // refunds, 22 + 33 + 55, add up to the 110 paid, and 24 + 36 + 10 to the 70 pieces bought.
    const Step steps[] = {
        {"2 of 5 boxes", nullptr, "2", 5, 10, "2",
         {"Subtotal: 20.00 SDG", "Tax: 3.00 SDG", "Discount: -1.00 SDG", "Total Return Amount: 22.00 SDG"}, 24},
        // More than is left is said, never rewritten to what is left.
        {"7 typed where 3 are left, then 3", "7", "3", 3, 10, "3",
         {"Subtotal: 30.00 SDG", "Tax: 4.50 SDG", "Discount: -1.50 SDG", "Total Return Amount: 33.00 SDG"}, 36},
        {"all that is left", nullptr, nullptr, 0, 10, nullptr,
         {"Subtotal: 50.00 SDG", "Tax: 7.50 SDG", "Discount: -2.50 SDG", "Total Return Amount: 55.00 SDG"}, 10},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Read anew in each step, because the steps before it have already moved the stock and
        // added vouchers.
        const double stock = teaStock();
        const long long voucherCount = vouchers();
        PurchaseReturnDialog* dialog = open(purchase);
        // A line with nothing left keeps its tile, so the last step also finds two. The calls
        // below use indexes 0 and 1, hence the assertion.
        ASSERT_EQ(dialog->tileCount(), 2);
        EXPECT_DOUBLE_EQ(dialog->available(0), step.boxesAvailable);
        EXPECT_DOUBLE_EQ(dialog->available(1), step.piecesAvailable);
        EXPECT_EQ(dialog->quantityField(0)->isEnabled(), step.boxesAvailable > 0);
        EXPECT_FALSE(dialog->saveButton()->isEnabled());  // nothing chosen yet
        if (step.refused) {
            // The excess text stays in the field with its fault, but counts as a quantity of 0,
            // which is why Save stays disabled. The limit in the message is the 3 boxes left in
            // this step.
            QTest::keyClicks(dialog->quantityField(0), QString::fromLatin1(step.refused));
            EXPECT_EQ(dialog->quantityField(0)->text(), QString::fromLatin1(step.refused));
            EXPECT_EQ(dialog->quantityFault(0), QStringLiteral("At most 3"));
            EXPECT_DOUBLE_EQ(dialog->chosen(0), 0);
            EXPECT_FALSE(dialog->saveButton()->isEnabled());
            // The field must be emptied first, as the next keys are added to what it holds: "3"
            // typed after "7" would read "73".
            dialog->quantityField(0)->selectAll();
            QTest::keyClick(dialog->quantityField(0), Qt::Key_Backspace);
            EXPECT_EQ(dialog->quantityFault(0), QString());
        }
        if (step.boxes) {
            QTest::keyClicks(dialog->quantityField(0), QString::fromLatin1(step.boxes));
            EXPECT_EQ(dialog->quantityField(0)->text(), QString::fromLatin1(step.boxesField));
        } else {
            // With the boxes used up, the full return takes in just the 10 pieces: 50 + 7.50 -
            // 2.50 = 55. It still counts as a full return although parts went back earlier.
            QTest::mouseClick(dialog->fullCard(), Qt::LeftButton);
            ASSERT_TRUE(dialog->isFullReturn());
        }
        EXPECT_EQ(summary(dialog), step.shown);
        // A click on a disabled button does nothing, so this stops the step here instead of
        // letting it fail later on an empty m_stored.
        ASSERT_TRUE(dialog->saveButton()->isEnabled());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // On failure the error messages on display are added to the output, since they say why the
        // save was refused.
        ASSERT_EQ(m_stored, std::optional<bool>(true)) << floating(FloatingMessage::Kind::Error).join(u'\n').toStdString();
        EXPECT_TRUE(floating(FloatingMessage::Kind::Success).last().endsWith(QStringLiteral("Saved successfully")));

        std::vector<Buy> returns = service().purchaseHelper->getTransactionsByOriginalPurchase(*purchase.id);
        ASSERT_FALSE(returns.empty());
        // Finds the return just saved by its highest invoice number, without relying on the order
        // of the list. The numbers are compared as text, so they must sort as text in the order
        // they were given out. The check above matters: on an empty list this would dereference
        // the end.
        const Buy back = *std::max_element(returns.begin(), returns.end(),
                                           [](const Buy& x, const Buy& y) { return x.invoiceNo < y.invoiceNo; });
        // Takes the last word but one of the total line: "Total Return Amount: 22.00 SDG" gives
        // "22.00", then 22. The return row stores it negated, as -22, while the voucher further
        // down stores it positive.
        const double refund = step.shown.last().section(QLatin1Char(' '), -2, -2).toDouble();
        EXPECT_EQ(back.type, QStringLiteral("Return"));
        EXPECT_NEAR(back.total, -refund, 1e-9);
        for (const BuyItem& l : back.items) {
            // The tax per unit of the purchase line, not scaled by the quantity.
            EXPECT_DOUBLE_EQ(l.tax, l.unit == QLatin1String("tea-box") ? 1.5 : 0.75);
        }
        EXPECT_NEAR(teaStock(), stock - step.stockDown, 1e-9);
        // The movements are tied to the return by this reference text, with one movement for each
        // of its lines. The voucher is found by the same text in its note.
        const auto moves = service().stockMovementHelper->findStockMovements(
            Filter("reference = ?", {jText(QStringLiteral("Purchase Return ") + back.invoiceNo)}), 0);
        ASSERT_EQ(moves.size(), back.items.size());
        for (const StockMovement& m : moves) EXPECT_EQ(m.type, QStringLiteral("OUT"));
        ASSERT_EQ(vouchers(), voucherCount + 1);
        const std::vector<Bond> refunds = service().bondHelper->findBonds(
            Filter("note = ?", {jText(QStringLiteral("Purchase Return ") + back.invoiceNo)}));
        ASSERT_EQ(refunds.size(), 1u);
        EXPECT_EQ(refunds.front().type, QStringLiteral("purchase_return"));
        EXPECT_NEAR(refunds.front().price, refund, 1e-9);
    }

    // Nothing is left: every line is disabled and no return can be started.
    PurchaseReturnDialog* spent = open(purchase);
    for (int i = 0; i < spent->tileCount(); ++i) EXPECT_FALSE(spent->quantityField(i)->isEnabled());
    EXPECT_FALSE(spent->fullCard()->isEnabled());
    EXPECT_FALSE(spent->saveButton()->isEnabled());
}

TEST_F(PurchaseReturnDialogTest, EachLineShowsWhatCanComeBackAndTheStockOnHandWhichBoundsIt)
{
    // 30 pieces bought, 11 sold since: 19 on hand.
    const Buy purchase = buy({teaLine("tea-piece", 30, 2, 0)});
    // Sets the stock directly in place of real sales, so the purchase still has 30 to give back
    // while just 19 are on hand.
    db().execute(QStringLiteral("UPDATE items SET qty = 19 WHERE id = 'tea'"));
    PurchaseReturnDialog* dialog = open(purchase);
    EXPECT_EQ(dialog->availableLabel(0)->text(), QStringLiteral("Available: 30.0   In stock: 19.0"));
    const long long docs = documents(), moves = movements();
    // 25 is within the 30 that can come back, so the field takes it and Save can be pressed. The
    // stock of 19 is what refuses it, at the save and not while typing.
    QTest::keyClicks(dialog->quantityField(0), QStringLiteral("25"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(m_stored);
    EXPECT_TRUE(floating(FloatingMessage::Kind::Error).last().contains(QStringLiteral("Insufficient stock for")));
    EXPECT_EQ(documents(), docs);
    EXPECT_EQ(movements(), moves);
    EXPECT_DOUBLE_EQ(teaStock(), 19);
    // In Arabic too.
    ActiveLanguage::set(UiLanguage::Arabic);
    // The language was switched underneath an open dialog, so its texts have to be rebuilt before
    // the label is read.
    dialog->retranslate();
    EXPECT_EQ(dialog->availableLabel(0)->text(), QStringLiteral("متاح: 30.0   في المخزون: 19.0"));
    ActiveLanguage::set(UiLanguage::English);
}

TEST_F(PurchaseReturnDialogTest, AWholeUntouchedPurchaseGoesBackWhole)
{
    const Buy purchase = example();
    PurchaseReturnDialog* dialog = open(purchase);
    // If the typed 4 still counted after the click on the full return, the subtotal would be 4 x 5
    // = 20 and not 100.
    QTest::keyClicks(dialog->quantityField(1), QStringLiteral("4"));  // kept, but the whole goes back
    QTest::mouseClick(dialog->fullCard(), Qt::LeftButton);
    EXPECT_TRUE(dialog->sendsWhole());
    EXPECT_EQ(summary(dialog), (QStringList{"Subtotal: 100.00 SDG", "Tax: 15.00 SDG", "Discount: -5.00 SDG",
                                            "Total Return Amount: 110.00 SDG"}));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_EQ(m_stored, std::optional<bool>(true));
    // The amount returned so far is positive, unlike the total on the return row.
    EXPECT_NEAR(service().purchaseHelper->returnedSoFar(*purchase.id).amount, 110, 1e-9);
    EXPECT_NEAR(teaStock(), 10000, 1e-9);  // 60 + 10 pieces in, 60 + 10 out
}

TEST_F(PurchaseReturnDialogTest, RefusalsShowTheirTextsAndWriteNothing)
{
    // 100 days back lies beyond the 90 allowed for a return. The second purchase is given no date
    // and is refused for the missing right instead.
    const Buy old = buy({teaLine("tea-piece", 5, 10, 1.5)}, "Cash", QStringLiteral("Nile Traders"),
                        DateTime::fromQDateTime(QDateTime::currentDateTime().addDays(-100)));
    const Buy recent = buy({teaLine("tea-piece", 5, 10, 1.5)});
    const User clerkOnly = addUser(QStringLiteral("Badr"), QStringLiteral("badr"), QStringLiteral("pw"), {QStringLiteral("buy")});
    struct Case {
        const char* name;
        Buy purchase;
        bool takeRight;  // the right is taken once the dialog is open
        QString message;
    };
    const Case cases[] = {
        // A rule that says no reads as the rule, not as a save that failed.
        {"100 days old", old, false, QStringLiteral("Return period expired (90 days limit)")},
        {"right taken", recent, true, QStringLiteral("You do not have the permission \"Purchases\".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case that takes the right leaves the clerk signed in, so the buyer is put back
        // before the next dialog opens.
        app().setUser(buyer);
        const long long docs = documents(), moves = movements(), bonds = vouchers();
        const double stock = teaStock();
        PurchaseReturnDialog* dialog = open(c.purchase);
        QTest::mouseClick(dialog->plusButton(0), Qt::LeftButton);
        EXPECT_EQ(dialog->quantityField(0)->text(), QStringLiteral("1.0"));
        ASSERT_TRUE(dialog->saveButton()->isEnabled());
        // The right goes after a quantity is chosen and Save is enabled. Calling save() directly
        // bypasses the button, so the answer must come from the check made during the save itself.
        if (c.takeRight) {
            app().setUser(clerkOnly);
            dialog->save();  // as a click that slipped past the button
        } else {
            QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        }
        ASSERT_FALSE(floating(FloatingMessage::Kind::Error).isEmpty());
        EXPECT_EQ(floating(FloatingMessage::Kind::Error).last(), c.message);
        if (!c.takeRight) {
            window().resize(1366, 768);
            QTest::qWait(100);
            EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("purchase-return-refused"), QStringLiteral("en")));
        }
        EXPECT_FALSE(m_stored);
        // A refused save leaves the dialog on top with its quantity, so the user can change it and
        // try again. It is closed by hand at the end of the pass.
        EXPECT_EQ(window().context().modals.topCard(), dialog);
        EXPECT_DOUBLE_EQ(dialog->chosen(0), 1);  // the choice stays
        EXPECT_EQ(documents(), docs);
        EXPECT_EQ(movements(), moves);
        EXPECT_EQ(vouchers(), bonds);
        EXPECT_DOUBLE_EQ(teaStock(), stock);
        dialog->done();
    }
    // In Arabic too: the rule, not a save that failed, on the display as a whole message.
    app().setUser(buyer);
    // Set before the dialog opens, so that its texts and the refusal are made in Arabic.
    ActiveLanguage::set(UiLanguage::Arabic);
    {
        PurchaseReturnDialog* dialog = open(old);
        QTest::mouseClick(dialog->plusButton(0), Qt::LeftButton);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        ASSERT_FALSE(floating(FloatingMessage::Kind::Error).isEmpty());
        const QString said = floating(FloatingMessage::Kind::Error).last();
        // The message must open with the rule itself, and must not carry the general text for data
        // that could not be saved.
        EXPECT_TRUE(said.startsWith(QStringLiteral("انتهت مدة الإرجاع"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("خطأ في حفظ البيانات"))) << said.toStdString();
        QTest::qWait(100);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("purchase-return-refused"), QStringLiteral("ar")));
        EXPECT_FALSE(m_stored);
        dialog->done();
    }
    ActiveLanguage::set(UiLanguage::English);
    app().setUser(clerkOnly);
    // Without the right the dialog offers nothing to press.
    PurchaseReturnDialog* dialog = open(recent);
    // A chosen quantity is normally what enables Save; here it stays disabled because the right
    // was missing when the dialog opened.
    QTest::mouseClick(dialog->plusButton(0), Qt::LeftButton);
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
}

TEST_F(PurchaseReturnDialogTest, QuantitiesStayWithinWhatIsLeft)
{
    const Buy purchase = buy({teaLine("tea-piece", 2.5, 10, 1.5)});
    PurchaseReturnDialog* dialog = open(purchase);
    EXPECT_FALSE(dialog->minusButton(0)->isEnabled());
    // Three steps from 0 over 2.5 pieces give 1, 2 and then 2.5: the last one stops at what is
    // left instead of reaching 3. Stepping down takes a whole 1 off again, giving 1.5 and not 2.
    QTest::mouseClick(dialog->plusButton(0), Qt::LeftButton);
    QTest::mouseClick(dialog->plusButton(0), Qt::LeftButton);
    QTest::mouseClick(dialog->plusButton(0), Qt::LeftButton);
    EXPECT_EQ(dialog->quantityField(0)->text(), QStringLiteral("2.5"));
    EXPECT_FALSE(dialog->plusButton(0)->isEnabled());
    QTest::mouseClick(dialog->minusButton(0), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(dialog->chosen(0), 1.5);
    dialog->quantityField(0)->selectAll();
    // An emptied field counts as 0, which also disables Save.
    QTest::keyClick(dialog->quantityField(0), Qt::Key_Backspace);
    EXPECT_DOUBLE_EQ(dialog->chosen(0), 0);
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    EXPECT_TRUE(dialog->availableLabel(0)->text().endsWith(QStringLiteral("2.5")));
}

// On an Arabic page the purchase's date keeps its order, a purchase without a discount
// takes "0.00" off (not "-0.00"), and a stock below zero keeps its minus before its
// digits, on the line and in the refusal.
TEST_F(PurchaseReturnDialogTest, ArabicDatesAndSignsReadInTheirOrder)
{
    const Buy purchase = buy({teaLine("tea-piece", 5, 10, 1.5)});
    db().execute(QStringLiteral("UPDATE items SET qty = -2.5 WHERE id = 'tea'"));
    window().resize(1366, 768);
    app().setLocale(QStringLiteral("ar"));
    PurchaseReturnDialog* dialog = open(purchase);
    // The page is mirrored for Arabic; the wait lets it settle before its painted text is read.
    QTest::qWait(400);
    // Reads the lines as they are painted, not the label's text(), because the order of digits and
    // signs on a right-to-left page is settled when the text is drawn.
    const auto shown = [](QWidget* w) { return paintedLines(w).join(QLatin1Char('\n')); };
    const QString day = purchase.createdAt.toQDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(shown(dialog->dateLabel()).contains(day)) << shown(dialog->dateLabel()).toStdString();
    EXPECT_TRUE(shown(dialog->availableLabel(0)).contains(QStringLiteral("-2.5"))) << shown(dialog->availableLabel(0)).toStdString();
    QTest::mouseClick(dialog->plusButton(0), Qt::LeftButton);
    EXPECT_TRUE(shown(dialog->summaryDiscount()).contains(QStringLiteral("0.00")));
    EXPECT_FALSE(shown(dialog->summaryDiscount()).contains(QStringLiteral("-"))) << shown(dialog->summaryDiscount()).toStdString();
    // One piece is asked for while the stock is -2.5, so the save is refused. The refusal writes
    // that stock with two decimals, "-2.50", where the line shows "-2.5".
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(m_stored);
    // The message widget itself is needed here, not its text, since the check reads what is
    // painted on it.
    const QList<FloatingMessage*> messages = window().findChildren<FloatingMessage*>();
    ASSERT_FALSE(messages.isEmpty());
    QTest::qWait(300);
    const QString refusal = shown(messages.last());
    EXPECT_TRUE(refusal.contains(QStringLiteral("-2.50"))) << refusal.toStdString();
    dialog->done();
    app().setLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace korval::test
