// The work orders page over a real work_orders table: it opens on "Open", each chip
// lists its status, titles fall back to the id, an unknown status shows as stored in
// grey under "All" only, a chip chosen while a read waits drops that read, and a failed
// read says so in both languages instead of turning for ever.
#include "production_shop.h"
#include "../screen_pixels.h"

#include "korval_pos/screens/finance/production_screen.h"

#include <QLabel>
#include <QPushButton>

namespace korval::test {
namespace {

// The screen gets its orders through a callback, so these tests see each read it asks for as well
// as what it shows.
class ProductionScreenTest : public ProductionShop {
protected:
    // Takes the completed quantity before the ordered one, as the card prints them, while the
    // insert names them the other way round; the bound list swaps them. A null serialNo is stored
    // as NULL.
    void order(const char* id, const char* serialNo, const char* status, double done, double ordered, const char* start)
    {
        db().execute(QStringLiteral("INSERT INTO work_orders (id, serialNo, itemId, qtyOrdered, qtyCompleted, status, startDate,"
                                    " lastModified) VALUES (?, ?, 'bread', ?, ?, ?, ?, '2026-12-01T10:00:00')"),
                     {jText(QString::fromLatin1(id)), serialNo ? jText(QString::fromLatin1(serialNo)) : Json(nullptr), ordered,
                      done, jText(QString::fromLatin1(status)), jText(QString::fromLatin1(start))});
    }
    std::unique_ptr<ProductionScreen> openScreen()
    {
        auto screen = std::make_unique<ProductionScreen>(
            [this](const std::optional<QString>& status) {
                // Noted before the query runs, so a read that fails is still counted. A status of
                // none, the "All" chip, is noted as "all".
                asked.push_back(status.value_or(QStringLiteral("all")));
                return WorkOrderHelper(db()).findWorkOrders(status);
            },
            &window());
        screen->resize(900, 600);
        screen->show();
        EXPECT_TRUE(settled(*screen));
        return screen;
    }
    // True once the screen has left Loading, within two seconds. Failed and Empty count as settled
    // too, so callers check which state it came to.
    static bool settled(const ProductionScreen& screen)
    {
        return QTest::qWaitFor([&] { return screen.shown() != ProductionScreen::Shown::Loading; }, 2000);
    }
    static QStringList titles(const ProductionScreen& screen)
    {
        QStringList out;
        // card() gives null past the last order, which ends the loop; titles come in the order the
        // cards are listed.
        for (int i = 0; QWidget* card = screen.card(i); ++i)
            if (auto* title = card->findChild<QLabel*>(QStringLiteral("title"))) out << title->text();
        return out;
    }

    QStringList asked;
};

TEST_F(ProductionScreenTest, EachChipListsItsStatusAndAllListsEveryOrder)
{
    // The start dates differ from the order of insertion: under "All" the newest start comes
    // first, so 4, 3, 2 and 1 December give WO-004, WO-001, wo-2, WO-003.
    order("wo-1", "WO-001", "open", 2, 10, "2026-12-03T08:00:00");
    order("wo-2", nullptr, "in_progress", 0, 5, "2026-12-02T08:00:00");
    order("wo-3", "WO-003", "completed", 5, 5, "2026-12-01T08:00:00");
    order("wo-4", "WO-004", "on_hold", 1, 3, "2026-12-04T08:00:00");
    auto screen = openScreen();
    EXPECT_TRUE(screen->chip(QStringLiteral("open"))->isChecked());
    EXPECT_EQ(titles(*screen), QStringList{QStringLiteral("WO-001")});
    auto* subtitle = screen->card(0)->findChild<QLabel*>(QStringLiteral("subtitle"));
    EXPECT_EQ(subtitle->text(), QStringLiteral("Item: bread · Qty: 2.0/10.0"));

    struct Case {
        const char* chip;
        QStringList titles;
    };
    const Case cases[] = {{"in_progress", {"wo-2"}},  // no serial number: the id
                          {"completed", {"WO-003"}},
                          {"cancelled", {}},
                          {"all", {"WO-004", "WO-001", "wo-2", "WO-003"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        QTest::mouseClick(screen->chip(QString::fromLatin1(c.chip)), Qt::LeftButton);
        ASSERT_TRUE(settled(*screen));
        EXPECT_EQ(titles(*screen), c.titles);
        EXPECT_EQ(screen->shown(), c.titles.isEmpty() ? ProductionScreen::Shown::Empty : ProductionScreen::Shown::Orders);
    }
    // The last case left "All" chosen, so no message is up and card 0 is WO-004, the order with
    // the unknown status.
    EXPECT_EQ(screen->message(), QString());
    // The unknown status shows as stored.
    auto* status = screen->card(0)->findChild<QLabel*>(QStringLiteral("status"));
    EXPECT_EQ(status->text(), QStringLiteral("on_hold"));
    QTest::mouseClick(screen->chip(QStringLiteral("cancelled")), Qt::LeftButton);
    ASSERT_TRUE(settled(*screen));
    EXPECT_EQ(screen->message(), QStringLiteral("No work orders"));
}

TEST_F(ProductionScreenTest, AChipChosenWhileAReadWaitsDropsThatRead)
{
    order("wo-1", "WO-001", "open", 2, 10, "2026-12-03T08:00:00");
    order("wo-3", "WO-003", "completed", 5, 5, "2026-12-01T08:00:00");
    auto screen = openScreen();
    // Drops the read for "open" made on opening, so the list below holds what the two clicks
    // caused.
    asked.clear();
    QTest::mouseClick(screen->chip(QStringLiteral("all")), Qt::LeftButton);
    // Sent straight after the first click, while the read for "all" is still waiting, so it takes
    // that read's place.
    QTest::mouseClick(screen->chip(QStringLiteral("completed")), Qt::LeftButton);
    ASSERT_TRUE(settled(*screen));
    // Time for the dropped read to turn up if it were merely late. It must not run at all, since
    // the reader notes a read before it queries.
    QTest::qWait(50);
    EXPECT_EQ(asked, QStringList{QStringLiteral("completed")});
    EXPECT_EQ(titles(*screen), QStringList{QStringLiteral("WO-003")});
}

TEST_F(ProductionScreenTest, AFailedReadSaysSoInBothLanguages)
{
    // Makes the read fail in both passes; the screen still has to leave Loading for openScreen()
    // to pass.
    db().execute(QStringLiteral("DROP TABLE work_orders"));
    for (const char* code : {"en", "ar"}) {
        app().setLocale(QString::fromLatin1(code));
        auto screen = openScreen();
        EXPECT_EQ(screen->shown(), ProductionScreen::Shown::Failed);
        EXPECT_EQ(screen->message(), QString::fromLatin1(code) == QLatin1String("en") ? QStringLiteral("Error loading data")
                                                                                     : QStringLiteral("خطأ في تحميل البيانات"));
    }
    app().setLocale(QStringLiteral("en"));
}

// An order's number and its line, Latin in both languages, start at the reading side of
// the card as the display shows them: at the left in English, at the right in Arabic,
// across the card from its status.
TEST_F(ProductionScreenTest, AnOrdersTextsStartAtTheReadingSideInBothLanguages)
{
    order("wo-1", "WO-001", "open", 2, 10, "2026-12-03T08:00:00");
    window().resize(1366, 768);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        app().setLocale(QString::fromLatin1(code));
        const bool rtl = QLatin1String(code) == QLatin1String("ar");
        auto screen = openScreen();
        QTest::qWait(100);
        QWidget* card = screen->card(0);
        ASSERT_TRUE(card);
        auto* status = card->findChild<QLabel*>(QStringLiteral("status"));
        for (const char* name : {"title", "subtitle"}) {
            SCOPED_TRACE(name);
            auto* label = card->findChild<QLabel*>(QString::fromLatin1(name));
            ASSERT_TRUE(label);
            // Where the label sits beside the status: right of it in Arabic, left of it in
            // English.
            EXPECT_EQ(label->mapTo(card, QPoint(0, 0)).x() > status->mapTo(card, QPoint(0, 0)).x(), rtl);
            // The label may be wider than its text, so its place alone doesn't show where the
            // words start; the painted pixels do.
            const RunOnScreen ink = findRunOnScreen(label, label->text(), label->font());
            ASSERT_GE(ink.inkLeft, 0);
            // A few pixels are allowed at the reading edge: in Arabic the ink must reach the last
            // 4 of the label's width, in English it must start at pixel 3 or before.
            if (rtl)
                EXPECT_GE(ink.inkRight, label->width() - 4) << ink.inkLeft << ".." << ink.inkRight << " of " << label->width();
            else
                EXPECT_LE(ink.inkLeft, 3) << ink.inkLeft << ".." << ink.inkRight << " of " << label->width();
        }
    }
    app().setLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace korval::test
