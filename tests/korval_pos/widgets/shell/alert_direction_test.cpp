// Stock and expiry alerts on an Arabic screen, as painted: the card flashed for a new
// alert and its row under the bell keep names, figures and the yyyy-MM-dd date in their
// own order, and follow the language the screen speaks when they are shown.
#include "../../screens/painted_text.h"
#include "../../screens/shell_fixture.h"

#include "korval_pos/screens/home/home_screen.h"
#include "korval_pos/services/alert_center.h"
#include "korval_pos/widgets/shell/alert_bell.h"
#include "korval_pos/widgets/shell/alert_cards.h"
#include "korval_pos/widgets/shell/title_bar.h"

#include <QLabel>

namespace korval::test {
namespace {

class AlertDirectionTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();
        app().setUser(addUser(QStringLiteral("أمل"), QStringLiteral("amal"), QStringLiteral("pw"), {QStringLiteral("sell")}));
        // Latin names ending in figures, quoted next to the day counts.
        db().execute(QStringLiteral("INSERT INTO items (id, name, nameEn, unit, qty, lowStockThreshold, qtyReminderEnabled, "
                                    "expiryReminderEnabled) VALUES ('milk', 'Milk 1L', NULL, 'p', 4, 0, 1, 1), "
                                    "('tea', 'Tea 250g', NULL, 'p', 2.5, 10, 1, 0)"));
        db().execute(QStringLiteral("INSERT INTO purchases_items (id, item, name, qty, expiryDate) VALUES "
                                    "('soon', 'milk', 'm', 3, '2026-12-20T00:00:00.000'), "
                                    "('past', 'milk', 'm', 3, '2026-12-05T00:00:00.000')"));
        center = std::make_shared<AlertCenter>(*service().stockAlertHelper);
        center->setClock([] { return *DateTime::local(2026, 12, 17, 9, 0, 0); });
        service().alertCenter = center;
    }
    void TearDown() override
    {
        m_window.reset();
        service().alertCenter.reset();
        ShellFixture::TearDown();
    }
    AlertBell* openHomeIn(const char* code)
    {
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        openWindow(QStringLiteral("/home"));
        auto* home = topAs<HomeScreen>();
        return home ? home->titleBar()->findChild<AlertBell*>() : nullptr;
    }
    static QString joined(QWidget* widget) { return paintedLines(widget).join(QLatin1Char('|')); }

    std::shared_ptr<AlertCenter> center;
};

TEST_F(AlertDirectionTest, ArabicCardsAndRowsKeepNamesFiguresAndDatesInOrder)
{
    ASSERT_TRUE(openHomeIn("ar"));
    center->recompute();
    const auto cards = window().alerts().cards();
    ASSERT_EQ(cards.size(), 3u);

    // Every value reads as written, never reordered by the Arabic around it.
    struct Case {
        const char* title;
        std::vector<const char*> inOrder;
        std::vector<const char*> never;
    };
    const std::vector<Case> cases = {
        {"تنبيه انخفاض المخزون", {"250g", "2.50", "10"}, {}},  // the name wraps in the card
        {"صلاحية منتهية", {"Milk 1L", "12", "2026-12-05"}, {"05-12-2026", "Milk 1L (12", "1L 12"}},
        {"تنبيه صلاحية", {"Milk 1L", "3", "2026-12-20"}, {"20-12-2026", "1L 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const auto card = std::find_if(cards.begin(), cards.end(),
                                       [&](AlertCard* k) { return k->title() == QString::fromUtf8(c.title); });
        ASSERT_NE(card, cards.end());
        // The card fades through an effect, which paints it as a picture: its message
        // label is read on its own.
        QLabel* message = nullptr;
        for (QLabel* label : (*card)->findChildren<QLabel*>())
            if (label->text() == (*card)->message()) message = label;
        ASSERT_TRUE(message);
        const QString painted = joined(message);
        for (const char* value : c.inOrder) EXPECT_TRUE(painted.contains(QString::fromUtf8(value))) << value << "\n" << painted.toStdString();
        for (const char* value : c.never) EXPECT_FALSE(painted.contains(QString::fromUtf8(value))) << value << "\n" << painted.toStdString();
    }

    // The same under the bell.
    AlertBell* bell = window().findChild<AlertBell*>();
    ASSERT_TRUE(bell);
    QTest::mouseClick(bell, Qt::LeftButton);
    ASSERT_TRUE(bell->panel()->isVisible());
    const auto rows = bell->panel()->rows();
    ASSERT_EQ(rows.size(), 3u);
    const QString expired = joined(rows[0]->messageLabel());
    EXPECT_TRUE(expired.contains(QStringLiteral("2026-12-05"))) << expired.toStdString();
    EXPECT_FALSE(expired.contains(QStringLiteral("Milk 1L (12"))) << expired.toStdString();
    const QString expiring = joined(rows[2]->messageLabel());
    EXPECT_TRUE(expiring.contains(QStringLiteral("2026-12-20"))) << expiring.toStdString();
    EXPECT_FALSE(expiring.contains(QStringLiteral("20-12-2026"))) << expiring.toStdString();
}

TEST_F(AlertDirectionTest, RowsSpeakTheLanguageOfTheScreenThatShowsThem)
{
    // Built before any screen: the cards had nowhere to go, the alerts wait as values.
    center->recompute();
    ASSERT_EQ(center->count(), 3);
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        AlertBell* bell = openHomeIn(code);
        ASSERT_TRUE(bell);
        QTest::mouseClick(bell, Qt::LeftButton);
        ASSERT_TRUE(bell->panel()->isVisible());
        const auto rows = bell->panel()->rows();
        ASSERT_EQ(rows.size(), 3u);
        const QString low = rows[1]->messageLabel()->text();
        EXPECT_EQ(low.startsWith(QStringLiteral("Low stock alert for Tea 250g.")), code == std::string("en")) << low.toStdString();
        EXPECT_EQ(low.startsWith(QStringLiteral("تنبيه انخفاض المخزون لـ ")), code == std::string("ar")) << low.toStdString();
        bell->panel()->hide();
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test
