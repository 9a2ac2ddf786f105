// The purchase-time expiry warning: its figures, and its answer given once it closes.
#include "korval_pos/widgets/buy/expiry_inventory_alert.h"

#include "korval_shared/l10n/active_language.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace korval;

namespace {

DateTime day(int y, int m, int d, int h = 0) { return *DateTime::local(y, m, d, h); }

}  // namespace

TEST(ExpiryInventoryAlertTest, TheDialogShowsTheFiguresAndAnswersByItsButtons)
{
    ActiveLanguage::set(UiLanguage::English);
    const QDate today(2026, 3, 10);
    for (const auto& [expiry, soon] : {std::pair{day(2026, 3, 18), false}, std::pair{day(2026, 3, 17), true}}) {
        std::unique_ptr<QDialog> dialog(ExpiryInventoryAlert::build(
            nullptr, expiry, QStringLiteral("Piece"), QStringLiteral("Milk"), QStringLiteral("Box"), 4, 36, 3, today));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("expiryFigures"))->text(),
                  QStringLiteral("Purchase Quantity: 3.0 Box\nInventory Impact: +36.0 Piece\nCurrent Stock: 4.0 Piece\n"
                                 "New Total: 40.0 Piece"));
        const QString date = dialog->findChild<QLabel*>(QStringLiteral("expiryDate"))->text();
        EXPECT_TRUE(date.endsWith(soon ? QStringLiteral("17/3/2026") : QStringLiteral("18/3/2026"))) << date.toStdString();
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("expiryDays"))->text(),
                  soon ? QStringLiteral("(7 days remaining)") : QStringLiteral("(8 days remaining)"));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("expiryNote"))->text().contains(QStringLiteral("very soon")), soon);
        dialog->show();
        QTest::mouseClick(dialog->findChild<QPushButton*>(soon ? QStringLiteral("cancel") : QStringLiteral("continue")),
                          Qt::LeftButton);
        EXPECT_EQ(dialog->result(), soon ? QDialog::Rejected : QDialog::Accepted);
    }
    ActiveLanguage::set(UiLanguage::NoView);
}

TEST(ExpiryInventoryAlertTest, APurchaseLineIsAnsweredWithoutWaiting)
{
    ActiveLanguage::set(UiLanguage::English);
    Item item;
    item.qty = 0;
    item.expiryReminderEnabled = true;
    ItemUnit unit;
    unit.qty = 1;
    BuyItem line;
    line.name = QStringLiteral("Milk");
    line.qty = 5;
    QWidget window;
    window.show();
    struct Case {
        const char* what;
        DateTime expiry;
        const char* button;  // none: the rule does not fire
        bool answer;
    };
    const DateTime now = DateTime::now();
    for (const Case& c : {Case{"far off", now.addDays(400), nullptr, true},
                          Case{"soon, continued", now.addDays(3), "continue", true},
                          Case{"soon, cancelled", now.addDays(3), "cancel", false}}) {
        SCOPED_TRACE(c.what);
        std::optional<bool> answer;
        ExpiryInventoryAlert::validateBuyItemExpiry(&window, line, c.expiry, item, unit, [&](bool a) { answer = a; });
        if (!c.button) {
            EXPECT_EQ(answer, std::optional<bool>(true));
            continue;
        }
        // The call has returned with the dialog open and nothing answered yet.
        EXPECT_FALSE(answer.has_value());
        auto* dialog = window.findChild<QDialog*>(QStringLiteral("expiryInventoryAlert"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
        EXPECT_EQ(answer, std::optional<bool>(c.answer));
        // Answered, the dialog goes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.findChild<QDialog*>(QStringLiteral("expiryInventoryAlert")); }));
    }
    ActiveLanguage::set(UiLanguage::NoView);
}
