// The purchase-time expiry warning: its figures in the units they are counted in, and
// its answer given once it closes, by its buttons or any other way out.
#include "korval_pos/widgets/buy/expiry_inventory_alert.h"

#include "korval_shared/l10n/active_language.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Opens the expiry warning as a card on a ModalHost and checks its figures and the answer its
// callback receives. The first test builds the card itself; the later ones go through
// stockUnitName and validateBuyItemExpiry. The latter either answers true before it returns, when
// the rule does not fire, or leaves the warning open and answers when the card closes. Each loop
// closes its card before the next pass, because the card is found as the host's top one. day() is
// only for dates and hours that exist, since it dereferences the result.
DateTime day(int y, int m, int d, int h = 0) { return *DateTime::local(y, m, d, h); }

// factor is how many primary units one of this unit holds; an empty nameEn stands for a unit
// without an English name.
ItemUnit unitOf(const QString& id, const QString& name, const QString& nameEn, double factor)
{
    ItemUnit u;
    u.id = id;
    u.name = name;
    u.nameEn = nameEn;
    u.qty = factor;
    return u;
}

class ExpiryInventoryAlertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ActiveLanguage::set(UiLanguage::English);
        root.resize(900, 700);
        root.show();
        root.activateWindow();
        // The keys and clicks sent later need a window that is shown and active, so the set-up
        // stops here if it is not.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    }
    void TearDown() override { ActiveLanguage::set(UiLanguage::NoView); }

    QWidget root;
    // Declared after root because it is built on it: members are destroyed in reverse order, so
    // the host goes before the widget it points to.
    ModalHost modals{&root};
};

TEST_F(ExpiryInventoryAlertTest, TheWarningShowsTheFiguresAndAnswersByItsButtons)
{
    const QDate today(2026, 3, 10);
    // Eight days and seven: only the second gets the "very soon" note. The pass with the note
    // cancels, the other continues.
    for (const auto& [expiry, soon] : {std::pair{day(2026, 3, 18), false}, std::pair{day(2026, 3, 17), true}}) {
        auto* alert = new ExpiryInventoryAlert(expiry, QStringLiteral("Piece"), QStringLiteral("Milk"),
                                               QStringLiteral("Box"), 4, 36, 3, today);
        // Left empty until the callback runs, so a missing answer cannot be taken for a no.
        std::optional<QVariant> answer;
        modals.open(alert, [&](const QVariant& result) { answer = result; });
        // Three boxes are passed in as 36 pieces, and 4 + 36 = 40. Only the purchase line is in
        // boxes; the other three are in the stock's unit.
        EXPECT_EQ(alert->findChild<QLabel*>(QStringLiteral("expiryFigures"))->text(),
                  QStringLiteral("Purchase Quantity: 3.0 Box\nInventory Impact: +36.0 Piece\nCurrent Stock: 4.0 Piece\n"
                                 "New Total: 40.0 Piece"));
        const QString date = alert->findChild<QLabel*>(QStringLiteral("expiryDate"))->text();
        EXPECT_TRUE(date.endsWith(soon ? QStringLiteral("17/3/2026") : QStringLiteral("18/3/2026"))) << date.toStdString();
        EXPECT_EQ(alert->findChild<QLabel*>(QStringLiteral("expiryDays"))->text(),
                  soon ? QStringLiteral("(7 days remaining)") : QStringLiteral("(8 days remaining)"));
        EXPECT_EQ(alert->findChild<QLabel*>(QStringLiteral("expiryNote"))->text().contains(QStringLiteral("very soon")), soon);
        QTest::mouseClick(soon ? alert->cancelButton() : alert->continueButton(), Qt::LeftButton);
        // Checked straight after the click, with no wait: a button's answer is expected before the
        // click returns.
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->toBool(), !soon);
    }
}

// The stock is counted in the item's primary unit whatever unit is bought: a carton of
// twelve bought three times is +36 pieces, not +36 cartons; without the primary unit
// among the units, one of factor 1 names it.
TEST_F(ExpiryInventoryAlertTest, TheStockIsNamedByTheUnitItIsCountedIn)
{
    Item item;
    item.unit = QStringLiteral("piece");
    // The carton stands first on purpose, so taking the first unit in the list would give the
    // wrong name.
    item.units = {unitOf(QStringLiteral("carton"), QStringLiteral("كرتونة"), QStringLiteral("Carton"), 12),
                  unitOf(QStringLiteral("piece"), QStringLiteral("حبة"), QString(), 1)};
    EXPECT_EQ(ExpiryInventoryAlert::stockUnitName(item), QStringLiteral("حبة"));  // no English name: the Arabic one
    item.unit = QStringLiteral("gone");
    // No unit has the id "gone", so the one with factor 1 is taken.
    EXPECT_EQ(ExpiryInventoryAlert::stockUnitName(item), QStringLiteral("حبة"));
    // Only the carton of 12 is left, matching neither by id nor by factor. The name is then empty,
    // since calling the stock cartons would misstate it.
    item.units.pop_back();
    EXPECT_EQ(ExpiryInventoryAlert::stockUnitName(item), QString());
}

TEST_F(ExpiryInventoryAlertTest, APurchaseLineIsAnsweredWithoutWaitingAndEveryOtherWayOutIsNo)
{
    Item item;
    item.qty = 28;
    item.unit = QStringLiteral("piece");
    item.expiryReminderEnabled = true;
    item.units = {unitOf(QStringLiteral("piece"), QStringLiteral("حبة"), QStringLiteral("Piece"), 1),
                  unitOf(QStringLiteral("carton"), QStringLiteral("كرتونة"), QStringLiteral("Carton"), 12)};
    BuyItem line;
    line.name = QStringLiteral("Milk");
    line.qty = 3;
    struct Case {
        const char* what;
        int days;
        // Called with the open card to close it in one particular way.
        std::function<void(ExpiryInventoryAlert*)> leave;  // none: the rule does not fire
        bool answer;
    };
    // validateBuyItemExpiry is given no today, so the dates are set from the real clock. 3 and 400
    // days lie far enough from the rule's limits that midnight passing during the run changes
    // nothing.
    const DateTime now = DateTime::now();
    // In the soon cases 3 cartons add 36 pieces to a stock of 28, so the warning is due. The click
    // beside the card goes to the root's window at (2, 2), a corner of its 900 × 700, and not to a
    // chosen widget, so it lands on whatever lies there.
    const std::vector<Case> cases = {
        {"far off", 400, nullptr, true},
        {"soon, continued", 3, [](ExpiryInventoryAlert* a) { QTest::mouseClick(a->continueButton(), Qt::LeftButton); }, true},
        {"soon, cancelled", 3, [](ExpiryInventoryAlert* a) { QTest::mouseClick(a->cancelButton(), Qt::LeftButton); }, false},
        {"soon, Escape", 3, [](ExpiryInventoryAlert* a) { QTest::keyClick(a, Qt::Key_Escape); }, false},
        {"soon, a click beside it", 3,
         [this](ExpiryInventoryAlert*) { QTest::mouseClick(root.windowHandle(), Qt::LeftButton, {}, QPoint(2, 2)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<bool> answer;
        ExpiryInventoryAlert::validateBuyItemExpiry(modals, line, now.addDays(c.days), item, item.units[1],
                                                    [&](bool a) { answer = a; });
        if (!c.leave) {
            // Comparing the whole optional also fails when no answer came, and it is read without
            // waiting because this path answers within the call.
            EXPECT_EQ(answer, std::optional<bool>(true));
            continue;
        }
        // The call has returned with the warning open and nothing answered yet.
        EXPECT_FALSE(answer.has_value());
        // The cast gives null if nothing is open or the top card is of another type, and the
        // ASSERT then stops before it is used.
        auto* alert = qobject_cast<ExpiryInventoryAlert*>(modals.topCard());
        ASSERT_NE(alert, nullptr);
        // The purchase is named by the unit bought, the carton, and the stock by the item's own
        // unit: 28 + 36 = 64 pieces.
        EXPECT_EQ(alert->findChild<QLabel*>(QStringLiteral("expiryFigures"))->text(),
                  QStringLiteral("Purchase Quantity: 3.0 Carton\nInventory Impact: +36.0 Piece\n"
                                 "Current Stock: 28.0 Piece\nNew Total: 64.0 Piece"));
        c.leave(alert);
        // Not each way out need answer before its event returns, so up to a second is allowed. The
        // ASSERT also guards the dereference below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 1000));
        EXPECT_EQ(*answer, c.answer);
        EXPECT_FALSE(modals.isOpen());
    }
}

// The line's item is named as the screens name it: the English name in English when it
// has one, else the Arabic name.
TEST_F(ExpiryInventoryAlertTest, TheItemIsNamedInTheScreensLanguage)
{
    Item item;
    // With 1 in stock, the 5 pieces bought in the loop exceed it and expire in 3 days, so the
    // warning opens in each case.
    item.qty = 1;
    item.unit = QStringLiteral("piece");
    item.expiryReminderEnabled = true;
    item.units = {unitOf(QStringLiteral("piece"), QStringLiteral("حبة"), QStringLiteral("Piece"), 1)};
    struct Case {
        UiLanguage language;
        // nullopt is an item without an English name; the English screen then falls back to the
        // Arabic one.
        std::optional<QString> nameEn;
        QString shown;
    };
    const std::vector<Case> cases = {
        {UiLanguage::English, QStringLiteral("Milk"), QStringLiteral("Milk")},
        {UiLanguage::Arabic, QStringLiteral("Milk"), QStringLiteral("حليب")},
        {UiLanguage::English, std::nullopt, QStringLiteral("حليب")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // Set before the warning is built, so that its texts are made in this language.
        ActiveLanguage::set(c.language);
        BuyItem line;
        line.name = QStringLiteral("حليب");
        line.nameEn = c.nameEn;
        line.qty = 5;
        // The answer does not matter here, so the callback does nothing; the test looks only at
        // the name.
        ExpiryInventoryAlert::validateBuyItemExpiry(modals, line, DateTime::now().addDays(3), item, item.units[0],
                                                    [](bool) {});
        auto* alert = qobject_cast<ExpiryInventoryAlert*>(modals.topCard());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->findChild<QLabel*>(QStringLiteral("expiryItem"))->text(), c.shown);
        // Closes this card so that the next pass finds its own on top.
        QTest::mouseClick(alert->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(modals.isOpen());
    }
}

}  // namespace
}  // namespace korval::test
