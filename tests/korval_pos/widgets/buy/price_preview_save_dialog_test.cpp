// The price preview save dialog over a real shop: what it stores from the cart it is
// given and from what the cashier chose, and what a refusal or Cancel leaves.
#include "../../providers/sell_shop_fixture.h"

#include "korval_pos/l10n/buy_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/main_window.h"
#include "korval_pos/services/helpers/sales/price_preview_helper.h"
#include "korval_pos/widgets/buy/price_preview_save_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Each test opens the dialog with lines, totals and a customer, presses its buttons and then reads
// the helper's store back to see what was saved. open() passes the cart in and collects the result
// in answers: the stored preview after a save, an empty optional after Cancel, and nothing while
// the dialog stays open. Saving finishes within the click, so the tests check answers, store and
// messages straight away. The signed-in user decides whether a save is allowed, which is why the
// refusal test switches users before opening.
class PricePreviewSaveDialogTest : public SellShopFixture {
protected:
    void SetUp() override
    {
        SellShopFixture::SetUp();
        cashier = addUser(QStringLiteral("Cashier"), QStringLiteral("cashier"), QStringLiteral("pass1"), {QStringLiteral("sell")});
        startWindow();
        app().setUser(cashier);
    }
    // Unlike a list, this dialog is used at once, without waiting for it to load. An empty
    // customer means none is chosen beforehand.
    PricePreviewSaveDialog* open(std::vector<SellItem> lines, double tax, double discount, double total,
                                 std::optional<Account> customer)
    {
        answers.clear();
        return PricePreviewSaveDialog::ask(window().modals(), app(), *service().pricePreviewHelper, service().ledger(),
                                           std::move(lines), tax, discount, total, std::move(customer),
                                           [this](std::optional<PricePreview> p) { answers.push_back(p); });
    }
    std::vector<PricePreview> stored() { return service().pricePreviewHelper->findPreviews(); }
    // Gives an empty string when no message was shown, so a missing message fails a comparison
    // instead of crashing the test.
    QString lastMessage()
    {
        const auto messages = window().findChildren<FloatingMessage*>();
        return messages.isEmpty() ? QString() : messages.back()->text();
    }

    User cashier;
    std::vector<std::optional<PricePreview>> answers;
};

TEST_F(PricePreviewSaveDialogTest, StoresTheCartLinesCustomerAndTotalsAsGiven)
{
    // A line given away: with price and tax both 0 there is nothing to work a tax rate out from,
    // which the last check of the loop relies on.
    SellItem free = line(QStringLiteral("cake-piece"), 1);
    free.price = 0;
    free.tax = 0;
    const std::vector<SellItem> lines{line(QStringLiteral("tea-piece"), 5, 1.25), line(QStringLiteral("coffee-cup"), 5), free};
    // The three amounts are passed beside the lines and must come back unchanged; the dialog is
    // not expected to add the lines up itself.
    PricePreviewSaveDialog* dialog = open(lines, 33.9, 7.19, 1234.5, customerHuda);
    EXPECT_EQ(dialog->title(), BuyTexts::of().previewSaveTitle());
    EXPECT_EQ(dialog->itemsText(), QStringLiteral("3"));  // lines, not quantities
    EXPECT_EQ(dialog->totalText(), QStringLiteral("1234.50"));
    EXPECT_EQ(dialog->customerPicker()->field()->text(), customerHuda.name);
    // The blanks at both ends are there to be trimmed; the stored note is checked without them.
    QTest::keyClicks(dialog->notesField(), QStringLiteral("  call back on Sunday  "));

    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0]);
    const std::vector<PricePreview> all = stored();
    // Stops the test here if nothing was stored, since the reference below needs a first element.
    ASSERT_EQ(all.size(), 1u);
    const PricePreview& p = all[0];
    EXPECT_EQ(*answers[0], p);  // the caller gets the preview as stored
    EXPECT_EQ(p.previewNo, QStringLiteral("PV-") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                               QStringLiteral("-0001"));
    // Compares the end only, because the shown message has something in front of this text.
    EXPECT_TRUE(lastMessage().endsWith(BuyTexts::of().previewSaved(p.previewNo))) << lastMessage().toStdString();
    EXPECT_EQ(p.customer, customerHuda.id);
    EXPECT_EQ(p.customerName, customerHuda.name);
    EXPECT_EQ(p.customerTaxNo, customerHuda.taxNo);
    EXPECT_EQ(p.user, *cashier.id);
    EXPECT_EQ(p.userName, cashier.name);
    EXPECT_DOUBLE_EQ(p.tax, 33.9);
    EXPECT_DOUBLE_EQ(p.discount, 7.19);
    EXPECT_DOUBLE_EQ(p.total, 1234.5);
    EXPECT_EQ(p.notes, QStringLiteral("call back on Sunday"));
    ASSERT_EQ(p.items.size(), 3u);
    // The lines must keep the order of the cart, since both lists are compared by index.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const PricePreviewItem& got = p.items[i];
        EXPECT_EQ(got.previewId, *p.id);
        EXPECT_EQ(got.item, lines[i].item);
        EXPECT_EQ(got.name, lines[i].name);
        EXPECT_EQ(got.unit, lines[i].unit);
        EXPECT_EQ(got.unitName, lines[i].unitName);
        EXPECT_DOUBLE_EQ(got.qty, lines[i].qty);
        // Price and tax are allowed a tiny rounding difference, while quantities and discounts
        // must match as doubles.
        EXPECT_NEAR(got.price, lines[i].price, 1e-9);
        EXPECT_NEAR(got.tax, lines[i].tax, 1e-9);
        EXPECT_DOUBLE_EQ(got.discount, lines[i].discount);
        EXPECT_DOUBLE_EQ(got.taxPerc, i < 2 ? 15.0 : 0.0);  // a line priced 0 has no rate
    }
}

// What is left blank must be stored as no value, not as empty text.
TEST_F(PricePreviewSaveDialogTest, AClearedCustomerAndBlankNotesAreStoredAsNone)
{
    PricePreviewSaveDialog* dialog = open({line(QStringLiteral("tea-piece"), 1)}, 1.5, 0, 11.5, customerOmar);
    // The dialog starts with Omar chosen, so this shows that clearing wins over the customer
    // passed in.
    QTest::mouseClick(dialog->customerPicker()->clearButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->chosenCustomer());
    // Three blanks trim down to nothing, and the note is then left out altogether.
    QTest::keyClicks(dialog->notesField(), QStringLiteral("   "));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    const std::vector<PricePreview> all = stored();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_FALSE(all[0].customer);
    EXPECT_FALSE(all[0].customerName);
    EXPECT_FALSE(all[0].customerTaxNo);
    EXPECT_FALSE(all[0].notes);

    // A second preview of the day takes the next number; an empty cart is not refused.
    open({}, 0, 0, 0, std::nullopt);
    // The first dialog closed with its save, so the top card is the new one. Its number ends in
    // 0002 because the first preview of the day took 0001.
    QTest::mouseClick(qobject_cast<PricePreviewSaveDialog*>(window().modals().topCard())->saveButton(), Qt::LeftButton);
    ASSERT_EQ(stored().size(), 2u);
    // Index 0 is the later preview, as findPreviews() lists the newest first.
    EXPECT_TRUE(stored()[0].previewNo.endsWith(QStringLiteral("-0002")));
    EXPECT_TRUE(stored()[0].items.empty());
}

TEST_F(PricePreviewSaveDialogTest, ARefusalIsShownAndCancelClosesWithoutStoring)
{
    // This user has a role, but not the one that saving asks for, so the refusal names the missing
    // "sell".
    const User clerk = addUser(QStringLiteral("Clerk"), QStringLiteral("clerk"), QStringLiteral("pass1"), {QStringLiteral("reports")});
    app().setUser(clerk);
    PricePreviewSaveDialog* dialog = open({line(QStringLiteral("tea-piece"), 1)}, 1.5, 0, 11.5, std::nullopt);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(lastMessage().endsWith(refusalText(Refusal{RefusalCode::MissingRole, {QStringLiteral("sell")}})));
    // The callback must not run on a refusal, otherwise the caller would take the dialog for
    // finished.
    EXPECT_TRUE(answers.empty());  // still open, ready to try again
    EXPECT_EQ(window().modals().topCard(), dialog);
    EXPECT_TRUE(dialog->saveButton()->isEnabled());

    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // Exactly one answer in total shows that the refused save added none of its own.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0]);
    EXPECT_TRUE(stored().empty());
}

}  // namespace
}  // namespace korval::test
