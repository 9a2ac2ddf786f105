// The home screen in a real window over a real database: tiles by role, the end of the
// shift through a stand-in printing program, and the alert bell.
#include "../painted_text.h"
#include "../shell_fixture.h"

#include "korval_pos/screens/home/home_screen.h"
#include "korval_pos/screens/route_table.h"
#include "korval_pos/services/alert_center.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/cloud_status.h"
#include "korval_pos/services/printing/printer_program.h"
#include "korval_pos/widgets/shell/alert_bell.h"
#include "korval_pos/widgets/progress_ring.h"
#include "korval_pos/widgets/shell/title_bar.h"
#include "korval_pos/widgets/dialogs/view_invoice.h"
#include "korval_shared/l10n/active_language.h"
#include "pdf_probe.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>

namespace korval::test {
namespace {

// EachTileNeedsWhatItsRouteNeeds takes a route's roles away from this list to get every other
// role, so a role missing here would never be tried against the tiles it should leave disabled.
const QStringList kAllRoles = {"sell",    "sellIntoMinus", "sellEdit",  "sales",        "buy",
                               "purchases", "catch_receipt", "receipt", "bonds",        "reports",
                               "customers", "suppliers",     "posManage", "userManage", "inventoryManage",
                               "settingsManage", "closeSession"};

class HomeScreenTest : public ShellFixture {
protected:
    // Adds the user and signs in before the window opens, so the screen is built for that user.
    // The name and login are fixed; a test that needs others signs in by itself.
    HomeScreen& openHomeAs(const QStringList& roles)
    {
        app().setUser(addUser(QStringLiteral("Mona"), QStringLiteral("mona"), QStringLiteral("1234"), roles));
        openWindow(QStringLiteral("/home"));
        EXPECT_TRUE(waitForTop(QStringLiteral("/home")));
        return *topAs<HomeScreen>();
    }
    // Looked up on every call, so it follows a window that has been opened again. It holds only
    // while the home screen is on top.
    HomeScreen& home() { return *topAs<HomeScreen>(); }
    // The event goes straight to the widget, whatever may lie over it. A test that depends on how
    // the window passes a tap on has to send it through the window, as tapBell does.
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
};

TEST_F(HomeScreenTest, TilesFollowTheUsersRolesAndStayShownWhenDisabled)
{
    struct Case {
        const char* who;
        QStringList roles;
        bool sell, buy, bond, endShift;
        QStringList enabledModules;
    };
    // The administrator's module list is not what decides that case, since the loop expects every
    // card to be active for it. For the cashier, "sales" opens both /sales and /tables,
    // "suppliers" opens /suppliers, /finance and /fixed-assets, and "sell" lights only the sell
    // tile. Without "closeSession" the end of shift stays disabled.
    const std::vector<Case> cases = {
        {"administrator", kAllRoles, true, true, true, true,
         {"/sales", "/tables", "/products", "/stock-movements", "/users", "/finance", "/settings"}},
        {"receipts only", {"receipt"}, false, false, true, false, {}},
        {"cashier", {"sell", "sales", "suppliers"}, true, false, false, false, {"/sales", "/tables", "/suppliers", "/finance", "/fixed-assets"}},
    };
    const QStringList modules = {"/sales", "/purchases", "/journal-entries", "/tables", "/products", "/categories",
                                 "/units", "/services", "/adds", "/stock-movements", "/inventory-audit", "/customers",
                                 "/suppliers", "/users", "/finance", "/fixed-assets", "/finance-reports", "/reports",
                                 "/settings"};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        // All cases share one database, so each gets a login of its own: user1, user2, user3.
        const QString username = QStringLiteral("user%1").arg(++n);
        app().setUser(addUser(QString::fromLatin1(c.who), username, QStringLiteral("1234"), c.roles));
        openWindow(QStringLiteral("/home"));
        ASSERT_TRUE(waitForTop(QStringLiteral("/home")));
        PrimaryActionsRow* row = home().actions();
        EXPECT_EQ(row->sellTile()->isActive(), c.sell);
        EXPECT_EQ(row->buyTile()->isActive(), c.buy);
        EXPECT_EQ(row->bondTile()->isActive(), c.bond);
        EXPECT_EQ(row->endShiftTile()->isActive(), c.endShift);
        for (const QString& route : modules) {
            HomeTile* card = home().modules()->card(route);
            ASSERT_NE(card, nullptr) << route.toStdString();
            EXPECT_TRUE(card->isVisible());
            // One side is a std::string so that the texts are compared; two char pointers would
            // compare addresses.
            const bool expected = c.who == std::string("administrator") || c.enabledModules.contains(route);
            EXPECT_EQ(card->isActive(), expected) << route.toStdString();
        }
    }

    // A click on a disabled card goes nowhere; on an enabled one it opens the route.
    click(home().modules()->card(QStringLiteral("/users")));
    // The cashier of the last case is still signed in here: without "userManage" the users card is
    // disabled, while "suppliers" enables the card clicked next.
    EXPECT_EQ(navigator().topName(), QStringLiteral("/home"));
    click(home().modules()->card(QStringLiteral("/suppliers")));
    EXPECT_TRUE(waitForTop(QStringLiteral("/suppliers")));
    // Back to the home screen, because home() below casts whatever screen is on top.
    navigator().pop();

    // Signed out under the screen: everything disabled, the footer names nobody.
    app().setUser(std::nullopt);
    EXPECT_FALSE(home().actions()->sellTile()->isActive());
    EXPECT_FALSE(home().modules()->card(QStringLiteral("/sales"))->isActive());
    EXPECT_EQ(home().footer()->userLabel()->text(), QStringLiteral("🯅 User: —"));
}

TEST_F(HomeScreenTest, EachTileNeedsWhatItsRouteNeeds)
{
    // The tiles take their roles from the routes they open: any one of a route's roles
    // enables its tile, and every other role together leaves it disabled.
    openHomeAs({});
    // Each entry holds a function rather than a tile, so the tile is looked up afresh after every
    // sign-in. The route is captured by value in the loop because its variable is gone by the time
    // the function runs.
    const std::vector<std::pair<QString, std::function<HomeTile*()>>> tiles = [&] {
        std::vector<std::pair<QString, std::function<HomeTile*()>>> all = {
            {QStringLiteral("/sell"), [&] { return home().actions()->sellTile(); }},
            {QStringLiteral("/buy"), [&] { return home().actions()->buyTile(); }},
            {QStringLiteral("/bond"), [&] { return home().actions()->bondTile(); }},
        };
        for (const char* route : {"/sales", "/purchases", "/journal-entries", "/tables", "/products", "/categories",
                                  "/units", "/services", "/adds", "/stock-movements", "/inventory-audit", "/customers",
                                  "/suppliers", "/users", "/finance", "/fixed-assets", "/finance-reports", "/reports",
                                  "/settings"})
            all.emplace_back(QString::fromLatin1(route), [&, route] { return home().modules()->card(QString::fromLatin1(route)); });
        return all;
    }();
    int n = 0;
    // Signs another user in under the open window, with a new login each time (tile1, tile2 and so
    // on). The tiles therefore have to follow the change of user without the screen being opened
    // again.
    const auto signInWith = [&](const QStringList& roles) {
        app().setUser(addUser(QStringLiteral("Tile"), QStringLiteral("tile%1").arg(++n), QStringLiteral("1234"), roles));
    };
    for (const auto& [route, tile] : tiles) {
        SCOPED_TRACE(route.toStdString());
        const QStringList roles = routeRoles(route);
        // With no roles the loop below would check nothing, and the disabled check would run with
        // the full list.
        ASSERT_FALSE(roles.isEmpty());
        for (const QString& role : roles) {
            signInWith({role});
            EXPECT_TRUE(tile()->isActive()) << role.toStdString();
        }
        // For /bond this removes "catch_receipt" and "receipt" and leaves the other 15 of the 17
        // roles, which together must not enable the tile.
        QStringList others = kAllRoles;
        for (const QString& role : roles) others.removeAll(role);
        signInWith(others);
        EXPECT_FALSE(tile()->isActive());
    }
    // A few modules go with another module's role.
    EXPECT_EQ(routeRoles(QStringLiteral("/bond")), (QStringList{"catch_receipt", "receipt"}));
    EXPECT_EQ(routeRoles(QStringLiteral("/finance")), QStringList{"suppliers"});
    EXPECT_EQ(routeRoles(QStringLiteral("/tables")), QStringList{"sales"});
    EXPECT_EQ(routeRoles(QStringLiteral("/settings")), QStringList{"settingsManage"});
}

TEST_F(HomeScreenTest, FooterShowsTheShiftDurationTheLinkAndTheUploadQueue)
{
    const DateTime now = DateTime::now();
    struct Case {
        std::optional<DateTime> start;
        const char* label;
    };
    // Seconds are dropped, not rounded: 2 h 59 min 59 s gives "02:59". Hours are not folded into
    // days, so 125 h 3 min gives "125:03", and a missing start gives dashes. The current time is
    // passed in, so the results don't depend on the clock.
    for (const Case& c : {Case{now.addMs(-(2LL * 3600 + 59 * 60 + 59) * 1000), "02:59"},
                          Case{now.addMs(-(125LL * 3600 + 3 * 60) * 1000), "125:03"}, Case{std::nullopt, "--:--"}})
        EXPECT_EQ(sessionDurationLabel(c.start, now), QString::fromLatin1(c.label));

    HomeScreen& screen = openHomeAs({QStringLiteral("sell")});
    // The shift began with the sign-in a moment ago, so its duration is still zero minutes.
    EXPECT_TRUE(screen.footer()->sessionLabel()->text().endsWith(QStringLiteral("00:00")));
    EXPECT_EQ(screen.footer()->connectionLabel()->text(), QStringLiteral("Not connected to server"));
    PulseDot* dot = screen.footer()->connectionDot();
    EXPECT_EQ(dot->colour(), QColor(0xBA, 0x1A, 0x1A));
    // It pulses while shown, from the faint small dot to the full large one.
    EXPECT_TRUE(QTest::qWaitFor([dot] { return dot->value() > 0.05; }, 2000));
    EXPECT_DOUBLE_EQ(PulseDot::opacityAt(0), 0.6);
    EXPECT_DOUBLE_EQ(PulseDot::opacityAt(1), 1.0);
    EXPECT_DOUBLE_EQ(PulseDot::scaleAt(0), 0.85);
    EXPECT_DOUBLE_EQ(PulseDot::scaleAt(1), 1.1);
    // The pulse has to stop with the footer hidden and start again when it is shown, so that an
    // unseen dot runs no animation.
    screen.footer()->hide();
    EXPECT_FALSE(dot->isPulsing());
    screen.footer()->show();
    EXPECT_TRUE(dot->isPulsing());
    const QString queued = screen.footer()->uploadsLabel()->text();
    // The expected figure is counted in the table, so the test holds however many rows the
    // preparation and the sign-in have queued.
    const long long rows = db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sync_queue"))->at("n").get<long long>();
    EXPECT_TRUE(queued.endsWith(QString::number(rows))) << queued.toStdString();

    // The probe is static and outlives the screen, which is why it is replaced by an empty one
    // further down. An empty probe reads as not connected.
    CloudStatus::setConnectedProbe([] { return true; });
    db().execute(QStringLiteral("INSERT INTO sync_queue (id, tableName, recordId, operation, retryCount) VALUES (99999, 'items', 'x', 'UPDATE', 0)"));
    // Refreshed by hand so that the new link and the extra row can be checked at once, without
    // waiting for the footer's own update.
    screen.footer()->refresh();
    EXPECT_EQ(screen.footer()->connectionLabel()->text(), QStringLiteral("Connected to main server"));
    EXPECT_EQ(dot->colour(), QColor(0x00, 0x6C, 0x49));
    EXPECT_TRUE(screen.footer()->uploadsLabel()->text().endsWith(QString::number(rows + 1)));

    // While the page stays open, the figures follow the queue and the link.
    db().execute(QStringLiteral("DELETE FROM sync_queue"));
    // No refresh is called from here on: the count must reach 0 within three seconds by the
    // footer's own doing, and the link label must have changed along with it.
    CloudStatus::setConnectedProbe({});
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.footer()->uploadsLabel()->text().endsWith(QStringLiteral(": 0")); },
                                3000))
        << screen.footer()->uploadsLabel()->text().toStdString();
    EXPECT_EQ(screen.footer()->connectionLabel()->text(), QStringLiteral("Not connected to server"));
}

// The shop's first administrator, stored under its Arabic name, goes by the name the
// login gave it on an English home: in the header and in the footer alike.
TEST_F(HomeScreenTest, TheFirstAdministratorIsNamedAsAtTheLogin)
{
    // Signed in by hand because openHomeAs always uses the login "mona", and this case needs
    // "admin" together with the stored Arabic name.
    app().setUser(addUser(QStringLiteral("مدير النظام"), QStringLiteral("admin"), QStringLiteral("1234"), kAllRoles));
    openWindow(QStringLiteral("/home"));
    ASSERT_TRUE(waitForTop(QStringLiteral("/home")));
    QTest::qWait(1200);  // the entrance has played
    // The casts give both parts one common type, which the braced list needs. The text is read
    // from what is painted, so it covers names drawn without a label.
    for (QWidget* part : {static_cast<QWidget*>(home().titleBar()), static_cast<QWidget*>(home().footer())}) {
        const QString shown = paintedLines(part).join(u'\n');
        EXPECT_TRUE(shown.contains(QStringLiteral("System Administrator"))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("مدير النظام"))) << shown.toStdString();
    }
}

// Ends shifts against a real child process: a small shell script plays the printing program and
// writes down how it was called. A test signs in through openHomeAs, works the end of shift tile,
// waits with printed() and then compares calls() with what should have been sent.
class EndOfShiftTest : public HomeScreenTest {
protected:
    void SetUp() override
    {
        HomeScreenTest::SetUp();
        openServiceWithDevice();
        // Records its arguments, then takes a moment as a real printer would.
        const QString script = programDir.filePath(QStringLiteral("pos_printer"));
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each run appends one line, "first argument|second argument", to calls.txt beside the
        // script. The pause keeps a job pending for about 0.3 s, so a check that forgets to wait
        // for the queue finds no finished job.
        f.write("#!/bin/sh\necho \"$1|$2\" >> \"$(dirname \"$0\")/calls.txt\"\nsleep 0.3\nexit 0\n");
        // Closed before the permissions are set and the script is run: until then the text may sit
        // in the buffer, and a file still open for writing can be refused execution.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        program = std::make_unique<ExternalPrinterProgram>(script);
        // Only a raw pointer is handed over, while the fixture keeps ownership. The program must
        // therefore outlive every job that may still use it.
        printerProgram = program.get();
        PosPrinter printer;
        printer.id = QStringLiteral("p1");
        printer.name = QStringLiteral("Counter");
        printer.address = QStringLiteral("queue-counter");
        printer.type = QStringLiteral("80mm");
        printer.isPrimary = true;
        service().printersCache = {printer};
    }
    // The window goes first, so no screen is left to start another job while the base class winds
    // down. The script's directory and the program are members and are still there during that
    // wait.
    void TearDown() override
    {
        m_window.reset();
        HomeScreenTest::TearDown();  // waits for a report still printing
    }
    // Every job queued on the window's print queue has ended.
    bool printed() { return QTest::qWaitFor([this] { return m_services.printing->pendingJobs() == 0; }, 10000); }
    // The script creates the file on its first run, so a missing file means nothing was printed
    // and gives an empty list.
    QStringList calls() const
    {
        QFile f(programDir.filePath(QStringLiteral("calls.txt")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // A sale of the signed-in user, whose shift it is.
    void insertSale(const QString& id, double total, const DateTime& at)
    {
        // The total also serves as the cash and the paid amount, with no tax or discount. The
        // seller comes from app().user(), so someone must be signed in before this is called.
        db().execute(QStringLiteral("INSERT INTO sales (id, invoiceNo, user, userName, type, cash, ePayment, tax, discount, "
                                    "total, paid, status, createdAt, syncStatus) VALUES (?, ?, ?, ?, 'Cash', ?, 0, 0, "
                                    "0, ?, ?, 'closed', ?, 0)"),
                     {ss(id), ss(id), ss(app().user()->id.value_or(QString())), ss(app().user()->name), total, total, total,
                      ss(at.toIso())});
    }

    // Declared before the program, so it is destroyed after it and the script stays on disk as
    // long as the program object exists.
    QTemporaryDir programDir;
    std::unique_ptr<ExternalPrinterProgram> program;
};

// Follows one shift from the tap to the database: the preview shows the report, its button ends
// the shift, and the report goes to the printer. The central rule is that the end time is fixed by
// the report and not by the moment of confirming, so no sale falls between two shifts or into
// both.
TEST_F(EndOfShiftTest, ThePreviewEndsTheShiftAtTheReportsEndAndPrintsIt)
{
    HomeScreen& screen = openHomeAs(kAllRoles);
    // A copy, because the application's session is replaced when the shift ends and the old id is
    // needed afterwards.
    const Session before = *app().session();
    insertSale(QStringLiteral("s1"), 111.5, DateTime::now());
    insertSale(QStringLiteral("old"), 999, before.started.addMs(-60000));  // before the shift

    // A second tap while the preview is open starts nothing.
    click(screen.actions()->endShiftTile());
    auto* preview = qobject_cast<ViewInvoice*>(window().modals().topCard());
    ASSERT_TRUE(preview);
    EXPECT_TRUE(screen.actions()->endShiftTile()->isBusy());
    EXPECT_TRUE(screen.actions()->endShiftTile()->progressRing()->isVisible());
    click(screen.actions()->endShiftTile());
    EXPECT_EQ(window().modals().topCard(), preview);
    EXPECT_EQ(preview->actionButton()->text(), QStringLiteral("🖶  End Shift"));

    const QString report = m_dir.filePath(QStringLiteral("session.pdf"));
    EXPECT_EQ(preview->file(), report);
    // The file is read back while the preview is still open, so these are the figures the user is
    // asked to confirm: 111.5 printed with two decimals, and the sale from before the shift left
    // out.
    const QString text = PdfProbe::fromFile(report).text();
    EXPECT_TRUE(text.contains(QStringLiteral("111.50"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("999.00")));

    // A sale saved while the preview is open belongs to the next shift.
    QTest::qWait(20);
    // The short wait before this puts the sale's time clearly after the report's end; the strict
    // comparison at the end of the test would fail on equal times.
    insertSale(QStringLiteral("late"), 5, DateTime::now());

    // Set up before the click, so a signal sent during the click is counted too.
    QSignalSpy finished(&screen, &HomeScreen::closeSessionFinished);
    click(preview->actionButton());
    // The preview closes at once; the shift ends just after.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app().session()->id != before.id; }, 5000));
    // Exactly one: the second tap on the busy tile must not have started a closing of its own that
    // finishes here as well.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(screen.actions()->endShiftTile()->isBusy());
    EXPECT_FALSE(window().modals().isOpen());
    ASSERT_TRUE(printed());
    // One job only, with the path of the previewed file as the first argument and the primary
    // printer's address as the second.
    EXPECT_EQ(calls(), QStringList{report + QStringLiteral("|queue-counter")});

    // Ordered by start, so row 0 is the shift that was ended and row 1 the one opened in its
    // place.
    const auto rows = db().query(QStringLiteral("SELECT id, user, started, finished FROM sessions ORDER BY started"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["id"], ss(*before.id));
    ASSERT_TRUE(rows[0]["finished"].is_string());
    // One end time: the old shift ends where the new one starts, before the late sale.
    EXPECT_EQ(rows[0]["finished"], rows[1]["started"]);
    const auto late = db().queryOne(QStringLiteral("SELECT createdAt FROM sales WHERE id = 'late'"));
    // Both are ISO texts, in which the order of the characters is also the order in time.
    EXPECT_LT(rows[1]["started"].get<std::string>(), late->at("createdAt").get<std::string>());
    EXPECT_TRUE(rows[1]["finished"].is_null());
    EXPECT_EQ(rows[1]["user"], rows[0]["user"]);
    EXPECT_EQ(app().session()->id, std::optional<QString>(qs(rows[1]["id"].get<std::string>())));
}

TEST_F(EndOfShiftTest, CancellingOrClickingBesideThePreviewLeavesTheShiftOpen)
{
    HomeScreen& screen = openHomeAs(kAllRoles);
    const Session before = *app().session();
    // Both ways out are tried in the same shift, first the cancel button and then a dismissal. The
    // second pass also shows that the tile can be used again after a cancelled attempt.
    for (bool beside : {false, true}) {
        click(screen.actions()->endShiftTile());
        auto* preview = qobject_cast<ViewInvoice*>(window().modals().topCard());
        ASSERT_TRUE(preview) << beside;
        QSignalSpy finished(&screen, &HomeScreen::closeSessionFinished);
        if (beside)
            preview->dismiss();
        else
            click(preview->cancelButton());
        // The signal may arrive during the click or later. The count is checked first because
        // wait() only sees signals still to come and would time out on one already delivered.
        ASSERT_TRUE(finished.count() == 1 || finished.wait(5000)) << beside;
        EXPECT_FALSE(screen.isClosingSession());
        EXPECT_FALSE(window().modals().isOpen());
    }
    EXPECT_EQ(app().session(), std::optional<Session>(before));
    EXPECT_EQ(db().query(QStringLiteral("SELECT id FROM sessions")).size(), 1u);
    EXPECT_TRUE(db().queryOne(QStringLiteral("SELECT finished FROM sessions"))->at("finished").is_null());
    // Waits for the queue before looking at the calls, so a job sent by mistake would have left
    // its line by then.
    ASSERT_TRUE(printed());
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(EndOfShiftTest, AFailureIsShownAndTheShiftStaysOpen)
{
    std::vector<MessageData> shown;
    HomeScreen& screen = openHomeAs(kAllRoles);
    // Collects the messages from here on into the vector, which is declared earlier and so
    // outlives the scope that writes to it. Opening the home screen comes before it and adds
    // nothing to the count.
    AlertStack::PresenterScope sink([&](const MessageData& m, bool) { shown.push_back(m); });
    const Session before = *app().session();
    app().setDevice(std::nullopt);  // nothing to head the report with
    click(screen.actions()->endShiftTile());
    // Nothing is waited for after the click, so the failure has to be reported, and the closing
    // state ended, before the click returns.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].message.startsWith(QStringLiteral("The shift could not be ended")));
    EXPECT_FALSE(screen.isClosingSession());
    EXPECT_EQ(app().session(), std::optional<Session>(before));
    EXPECT_TRUE(calls().isEmpty());
    // The stored shift has to stay open too, not just the one held in memory.
    EXPECT_TRUE(db().queryOne(QStringLiteral("SELECT finished FROM sessions"))->at("finished").is_null());
}

// Tests the bell over a real alert centre. Each test stores its items, hands a centre to the
// service and recomputes it, and only then opens the home screen, so the bell has its alerts from
// the start.
class AlertBellTest : public HomeScreenTest {
protected:
    // Both reminders are switched on, so quantity and expiry alone decide whether there is an
    // alert. The id doubles as the name, which is how it comes to appear in the alert texts.
    void insertItem(const QString& id, double qty, int threshold)
    {
        db().execute(QStringLiteral("INSERT INTO items (id, name, unit, qty, lowStockThreshold, qtyReminderEnabled, "
                                    "expiryReminderEnabled) VALUES (?, ?, 'p', ?, ?, 1, 1)"),
                     {ss(id), ss(id), qty, threshold});
    }
    AlertBell* bell() { return home().titleBar()->findChild<AlertBell*>(); }
};

TEST_F(AlertBellTest, ListsLowStockAndExpiryAlertsAndADismissalLastsWhileTheAlertDoes)
{
    ActiveLanguage::set(UiLanguage::English);
    // Tea is low, with 2 in stock against a threshold of 5. Milk, with 8 against 0, is not, and
    // gets its one alert from the purchase line below, which expired two days ago. That makes the
    // two on the badge.
    insertItem(QStringLiteral("tea"), 2, 5);
    insertItem(QStringLiteral("milk"), 8, 0);
    db().execute(QStringLiteral("INSERT INTO purchases_items (id, item, name, qty, expiryDate) VALUES ('l1', 'milk', 'm', 3, ?)"),
                 {ss(DateTime::now().addMs(-2LL * 24 * 3600 * 1000).toIso())});
    auto center = std::make_shared<AlertCenter>(*service().stockAlertHelper);
    service().alertCenter = center;
    center->recompute();
    openHomeAs({QStringLiteral("sell")});
    ASSERT_NE(bell(), nullptr);
    EXPECT_EQ(bell()->badge()->text(), QStringLiteral("2"));

    click(bell());
    AlertPanel* panel = bell()->panel();
    ASSERT_TRUE(panel->isVisible());
    // The expired group stands before low stock, while rows() runs on through both groups. Row 0
    // is therefore the milk and row 1 the tea.
    EXPECT_EQ(panel->headings(), (QStringList{QStringLiteral("Expired"), QStringLiteral("Low Stock")}));
    ASSERT_EQ(panel->rows().size(), 2u);
    EXPECT_TRUE(panel->rows()[0]->messageLabel()->text().startsWith(QStringLiteral("milk expired (2 days since")));

    click(panel->rows()[1]->closeButton());  // the low-stock one
    EXPECT_EQ(bell()->badge()->text(), QStringLiteral("1"));
    EXPECT_EQ(panel->headings(), QStringList{QStringLiteral("Expired")});

    // A full rebuild keeps it dismissed while the stock stays low.
    center->recompute();
    EXPECT_EQ(bell()->badge()->text(), QStringLiteral("1"));
    click(panel->rows()[0]->closeButton());
    // With nothing left the badge disappears instead of showing 0, and the panel puts a notice in
    // place of the rows.
    EXPECT_FALSE(bell()->badge()->isVisible());
    ASSERT_NE(panel->findChild<QLabel*>(QStringLiteral("noActiveAlerts")), nullptr);
    // The cap begins at three digits: 99 is still written out, 100 becomes "99+".
    EXPECT_EQ(AlertBell::badgeText(99), QStringLiteral("99"));
    EXPECT_EQ(AlertBell::badgeText(100), QStringLiteral("99+"));
}

TEST_F(AlertBellTest, ATapOnTheBellWhileOpenClosesThePanelAndRebuildsTheAlerts)
{
    ActiveLanguage::set(UiLanguage::English);
    insertItem(QStringLiteral("tea"), 2, 5);
    auto center = std::make_shared<AlertCenter>(*service().stockAlertHelper);
    service().alertCenter = center;
    center->recompute();
    openHomeAs({QStringLiteral("sell")});
    ASSERT_NE(bell(), nullptr);
    // Through the window, as a user's tap comes: the open panel sees it first.
    const auto tapBell = [this] {
        AlertBell* b = bell();
        QWindow* window = b->window()->windowHandle();
        // The centre of the bell is turned into screen coordinates and then into those of the
        // native window, since the click is sent to the window and not to the widget.
        QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(b->mapToGlobal(b->rect().center())));
        QCoreApplication::processEvents();
    };
    tapBell();
    ASSERT_TRUE(bell()->panel()->isVisible());
    EXPECT_EQ(bell()->badge()->text(), QStringLiteral("1"));

    // Changed behind the centre's back: only a full rebuild sees it.
    insertItem(QStringLiteral("milk"), 1, 4);
    // One tap has to do both: the panel closes, and the rebuild finds the milk, with 1 in stock
    // against a threshold of 4. If the tap closed the panel and then reached the bell as a fresh
    // one, the panel would be open again here.
    tapBell();
    EXPECT_FALSE(bell()->panel()->isVisible());
    EXPECT_EQ(bell()->badge()->text(), QStringLiteral("2"));

    tapBell();
    EXPECT_TRUE(bell()->panel()->isVisible());
    EXPECT_EQ(bell()->panel()->rows().size(), 2u);
}

TEST_F(AlertBellTest, ThePanelShowsFourRowsBeforeScrollingAndFollowsTheLanguage)
{
    // Quantities 1 to 5 all lie below the threshold of 10, which gives five rows, one more than
    // the panel has to show without scrolling.
    for (int i = 1; i <= 5; ++i) insertItem(QStringLiteral("item%1").arg(i), i, 10);
    auto center = std::make_shared<AlertCenter>(*service().stockAlertHelper);
    service().alertCenter = center;
    center->recompute();
    openHomeAs({QStringLiteral("sell")});
    ASSERT_NE(bell(), nullptr);
    click(bell());
    AlertPanel* panel = bell()->panel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->titleLabel()->text(), QStringLiteral("🕭  Notifications"));
    const auto rows = panel->rows();
    ASSERT_EQ(rows.size(), 5u);
    QWidget* viewport = panel->list()->viewport();
    for (size_t i = 0; i < 4; ++i) {
        // The row's rectangle is moved into the viewport's coordinates, so contains() is true only
        // when the whole row can be seen. A row cut off at the lower edge fails.
        const QRect shown(rows[i]->mapTo(viewport, QPoint(0, 0)), rows[i]->size());
        EXPECT_TRUE(viewport->rect().contains(shown)) << "row " << i << " at " << shown.top() << ".." << shown.bottom()
                                                      << " of " << viewport->height();
    }
    EXPECT_LE(panel->height(), AlertPanel::kMaxHeight);

    // Switched to Arabic with the panel closed: the next opening speaks Arabic.
    click(bell());
    EXPECT_FALSE(panel->isVisible());
    // Changed while the panel is closed. The panel is then asked for again through bell() instead
    // of through the pointer kept from before the switch.
    app().setLocale(QStringLiteral("ar"));
    click(bell());
    ASSERT_TRUE(bell()->panel()->isVisible());
    EXPECT_EQ(bell()->panel()->titleLabel()->text(), QStringLiteral("🕭  التنبيهات"));
    // All five alerts are of one kind, so they share a single heading.
    EXPECT_EQ(bell()->panel()->headings(), QStringList{QStringLiteral("مخزون منخفض")});
}

}  // namespace
}  // namespace korval::test
