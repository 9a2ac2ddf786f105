// The payment dialogs of the sell screen as a cashier uses them, the mouse on the
// on-screen keypad, in both languages: the amount due opens selected and the first key
// replaces it, as the keyboard's would; a key the amount cannot take is said, never
// dropped unseen; the sale stores what was keyed. The note of a bill that changed keeps
// every key whole at 1366 × 768, and a bill gone elsewhere offers only closing.
#include "sell_fixture.h"

#include "../screenshot_support.h"
#include "korval_pos/l10n/bill_follow_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/sell_layouts/sell_checkout.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/widgets/checkout/key_pad.h"
#include "korval_pos/widgets/checkout/sell_action_dialog.h"
#include "korval_shared/utils/extensions.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

class SellPaymentKeypadTest : public SellScreenFixture {
protected:
    void SetUp() override
    {
        SellScreenFixture::SetUp();
        // Untaxed, each a total of its own.
        addPieceItem(service(), "tray", "4001", 82);
        addPieceItem(service(), "cake", "4002", 140);
        addPieceItem(service(), "bun", "4003", 1.50);
        addPieceItem(service(), "tart", "4004", 13.45);
        db().execute(QStringLiteral("UPDATE items SET qty = 100"));
    }
    void openTill(const char* locale)
    {
        m_window.reset();
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(locale));
        SellCheckout::dialogFactory() = nullptr;  // the route's own payment dialogs
        openSell(cashier);
        window().resize(kScreen);
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    static void press(SellActionDialog* dialog, const QString& keys)
    {
        for (const QChar k : keys) QTest::mouseClick(dialog->keyPad()->key(k), Qt::LeftButton);
    }
    SellActionDialog* openDialog(Qt::Key key)
    {
        QTest::keyClick(window().windowHandle(), key);
        SellActionDialog* dialog = waitForCard<SellActionDialog>();
        // Once its entrance has played, as the cashier sees it.
        if (dialog) {
            EXPECT_TRUE(QTest::qWaitFor([dialog] { return dialog->graphicsEffect() == nullptr; }, 3000));
        }
        return dialog;
    }
    QStringList saleIds()
    {
        QStringList ids;
        for (const Sell& sale : service().salesHelper->findSales({})) ids << *sale.id;
        return ids;
    }
    std::optional<Sell> saleSince(const QStringList& before)
    {
        for (const Sell& sale : service().salesHelper->findSales({}))
            if (!before.contains(*sale.id)) return service().salesHelper->findSale(*sale.id);
        return std::nullopt;
    }
};

// Cash 82.00 then 1, 0, 0 shows "100", not "82.0000"; a split of 140.00 keyed 50 stores
// 50 in cash and 90 by card, not 140 and 0.
TEST_F(SellPaymentKeypadTest, TheKeypadReplacesTheAmountDueAndTheSaleStoresWhatWasKeyed)
{
    struct Case {
        const char* locale;
        Qt::Key key;  // F7 cash, F9 split
        const char* barcode;
        double total;
        const char* keys;
        const char* shown;
        const char* difference;  // the change (cash) or the card's part (split)
        const char* refused;     // the word of a key refused on the way, in the language
        double cash;             // stored
        double ePayment;
    };
    const std::vector<Case> cases = {
        {"en", Qt::Key_F7, "4001", 82, "100", "100", "18.00", "", 82, 0},
        {"en", Qt::Key_F9, "4002", 140, "50", "50", "90.00", "", 50, 90},
        {"en", Qt::Key_F7, "4003", 1.50, "100", "100", "98.50", "", 1.50, 0},
        {"en", Qt::Key_F9, "4002", 140, "50.257", "50.25", "89.75", "At most 2 decimals", 50.25, 89.75},
        {"ar", Qt::Key_F7, "4004", 13.45, "20", "20", "6.55", "", 13.45, 0},
        {"ar", Qt::Key_F9, "4001", 82, "12.5.", "12.5", "69.50", "فاصلة عشرية واحدة فقط", 12.50, 69.50},
    };
    std::string shownLocale;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.keys + " on " + c.barcode);
        if (shownLocale != c.locale) {
            openTill(c.locale);
            shownLocale = c.locale;
        }
        scan(QString::fromLatin1(c.barcode));
        ASSERT_DOUBLE_EQ(tabs().totals(*tabs().activeTab()).totalDue, c.total);
        const QStringList before = saleIds();
        SellActionDialog* dialog = openDialog(c.key);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->amountField()->selectedText(), dialog->amountField()->text());  // the amount due, selected

        QStringList words;
        QObject::connect(dialog->amountField(), &NumberField::faultChanged, dialog,
                         [&words](const QString& word) { if (!word.isEmpty()) words << word; });
        press(dialog, QString::fromLatin1(c.keys));
        EXPECT_EQ(dialog->amountField()->text(), QString::fromLatin1(c.shown));
        EXPECT_TRUE(dialog->differenceText().contains(QString::fromLatin1(c.difference))) << dialog->differenceText().toStdString();
        if (*c.refused) {
            EXPECT_EQ(words, QStringList{QString::fromUtf8(c.refused)});
            EXPECT_EQ(dialog->errorText(), QString::fromUtf8(c.refused));  // said under the field until the next key
        } else {
            EXPECT_TRUE(words.isEmpty()) << words.join(u'|').toStdString();
        }
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen().isBusy(); }, 3000));

        const std::optional<Sell> sale = saleSince(before);
        ASSERT_TRUE(sale);
        EXPECT_DOUBLE_EQ(sale->total, c.total);
        EXPECT_DOUBLE_EQ(sale->cash, c.cash);
        EXPECT_DOUBLE_EQ(sale->ePayment, c.ePayment);
        EXPECT_TRUE(lines().empty());
    }
}

// The dialog of any other kind (an e-payment's own amount) keys the same way.
TEST_F(SellPaymentKeypadTest, AnEPaymentDialogsKeypadReplacesTheAmountDue)
{
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        openTill(locale);
        std::optional<TransactionResult> answer;
        SellActionDialog* dialog = SellActionDialog::ask(window().modals(), app(), PaymentKind::EPayment, 13.45,
                                                         [&answer](std::optional<TransactionResult> r) { answer = r; });
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->graphicsEffect() == nullptr; }, 3000));
        press(dialog, QStringLiteral("5.2"));
        EXPECT_EQ(dialog->amountField()->text(), QStringLiteral("5.2"));
        EXPECT_TRUE(dialog->differenceText().contains(QStringLiteral("8.25")));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(answer);
        EXPECT_DOUBLE_EQ(answer->total, 13.45);
        EXPECT_DOUBLE_EQ(answer->cash.value_or(-1), 5.2);
    }
}

// The note of a bill that changed, or of one gone elsewhere, with the dialog open at
// 1366 × 768: every key of the keypad stays whole, above the buttons, inside the window.
TEST_F(SellPaymentKeypadTest, TheBillNoteKeepsEveryKeyWhole)
{
    for (const char* locale : {"en", "ar"}) {
        for (const Qt::Key key : {Qt::Key_F7, Qt::Key_F9}) {
            for (const bool gone : {false, true}) {
                const QString name = QStringLiteral("sell-%1-bill-%2")
                                         .arg(key == Qt::Key_F7 ? QStringLiteral("cash") : QStringLiteral("dual"),
                                              gone ? QStringLiteral("gone") : QStringLiteral("note"));
                SCOPED_TRACE(name.toStdString() + " " + locale);
                openTill(locale);
                scan(QStringLiteral("4002"));
                SellActionDialog* dialog = openDialog(key);
                ASSERT_NE(dialog, nullptr);
                const int opened = dialog->height();
                const BillFollowTexts& s = BillFollowTexts::of();
                if (gone) dialog->billGone(s.tableBilledByFormat().arg(QStringLiteral("000000009")));
                else dialog->followBill(1234.50, s.billChangedNoteFormat().arg(DoubleActions::formatCurrency(1234.50)));
                QTest::qWait(50);
                EXPECT_GT(dialog->height(), opened);
                const QRect card(dialog->mapTo(&window(), QPoint(0, 0)), dialog->size());
                EXPECT_TRUE(window().rect().contains(card));
                QPushButton* footer = gone ? dialog->goneButton() : dialog->saveButton();
                ASSERT_TRUE(footer->isVisible());
                const int footerTop = footer->mapTo(dialog, QPoint(0, 0)).y();
                const int noteBottom = [&] {
                    auto* note = dialog->findChild<QWidget*>(QStringLiteral("billNote"));
                    return note->mapTo(dialog, QPoint(0, note->height())).y();
                }();
                for (const QChar label : QStringLiteral("123456789.0C")) {
                    QPushButton* k = dialog->keyPad()->key(label);
                    const QRect r(k->mapTo(dialog, QPoint(0, 0)), k->size());
                    EXPECT_GE(r.height(), 40) << label.toLatin1();
                    EXPECT_LE(r.bottom(), footerTop) << label.toLatin1();
                    EXPECT_GE(r.top(), noteBottom) << label.toLatin1();
                    EXPECT_TRUE(dialog->rect().contains(r)) << label.toLatin1();
                }
                if (gone) {
                    EXPECT_FALSE(dialog->saveButton()->isVisible());
                    EXPECT_FALSE(dialog->printButton()->isVisible());
                    EXPECT_FALSE(dialog->keyPad()->isEnabled());
                    EXPECT_EQ(dialog->differenceText(), QString());
                }
                EXPECT_TRUE(saveScreenshot(window(), name, QString::fromLatin1(locale)));
                QTest::mouseClick(gone ? dialog->goneButton() : static_cast<QAbstractButton*>(dialog->closeButton()),
                                  Qt::LeftButton);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !screen().isBusy(); }, 3000));
            }
        }
    }
}

}  // namespace
}  // namespace korval::test
