#include "buy_screen_fixture.h"

#include "korval_pos/screens/sell_layouts/barcode_scanner_listener.h"
#include "korval_pos/widgets/buy/buy_cart_pane.h"
#include "korval_pos/widgets/buy/buy_cart_summary.h"
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"
#include "korval_pos/widgets/shell/navigator.h"

#include <QLineEdit>
#include <QMutexLocker>

#include <memory>

namespace korval::test {

// Counts the call before deciding its result, so failed runs count too. A failure carries the text
// a test looks for in the alert.
PrintRun StandInPrinter::print(const QString&, const QString&)
{
    QMutexLocker lock(&m_mutex);
    ++m_calls;
    return fails ? PrintRun{.outcome = PrintRun::Outcome::Failed, .exitCode = 3, .output = QStringLiteral("paper out")}
                 : PrintRun{};
}

int StandInPrinter::calls()
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

void BuyScreenFixture::SetUp()
{
    BuyShopFixture::SetUp();
    printerProgram = &printer;
    fullBuyer = addBuyer({QStringLiteral("buy"), QStringLiteral("purchases")});
}

void BuyScreenFixture::TearDown()
{
    // The window goes before the base tear-down, so the screen does not outlive the shop it reads.
    m_window.reset();
    BuyShopFixture::TearDown();
}

User BuyScreenFixture::addBuyer(const QStringList& roles)
{
    // Static, so names stay unique across the tests of one run: buyer1, buyer2 and so on.
    static int made = 0;
    const QString name = QStringLiteral("buyer%1").arg(++made);
    return addUser(name, name, QStringLiteral("pass1"), roles);
}

BuyScreen* BuyScreenFixture::openBuy(const User& user)
{
    // A window already open is reused; reset m_window first to start afresh.
    if (!m_window) startWindow();
    app().setUser(user);
    window().resize(kScreen);
    // A refused push leaves m_screen null, also when an earlier call had set it.
    m_screen = navigator().push(QStringLiteral("/buy")) ? topAs<BuyScreen>() : nullptr;
    if (!m_screen) return nullptr;
    // Start-up reads the suppliers and categories once the screen is up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_screen->suppliers().empty() || !m_screen->categories().empty(); }, 3000));
    window().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
    return m_screen;
}

void BuyScreenFixture::scan(const QString& code)
{
    // A scanner's keys come a millisecond apart, whatever the load on the test machine.
    if (m_screen && m_screen->scanner())
        m_screen->scanner()->setClock([tick = std::make_shared<qint64>(0)] { return ++*tick; });
    // Sent to the window and not to a field, so the code goes wherever the focus is, as a
    // scanner's would.
    QWindow* target = window().windowHandle();
    for (const QChar ch : code) QTest::keyClick(target, ch.toLatin1());
    QTest::keyClick(target, Qt::Key_Return);
}

void BuyScreenFixture::press(Qt::Key key) { QTest::keyClick(window().windowHandle(), key); }

void BuyScreenFixture::pickSupplier(const QString& typed)
{
    DynamicSearchableDropdown* picker = m_screen->cartPane()->summary()->supplierPicker();
    ASSERT_NE(picker, nullptr);
    picker->field()->setFocus();
    QTest::keyClicks(picker->field(), typed);
    // The list answers the typing once it pauses.
    const QList<int> matching = BuyCartSummary::matchSuppliers(m_screen->suppliers(), typed);
    ASSERT_FALSE(matching.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->filtered() == matching; }, 3000));
    if (picker->highlighted() < 0) QTest::keyClick(picker->field(), Qt::Key_Down);
    QTest::keyClick(picker->field(), Qt::Key_Return);
    // Any supplier satisfies this, so the cart should have none beforehand.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_screen->cart().supplier.has_value(); }, 3000));
}

void BuyScreenFixture::typeDiscount(const QString& amount, bool enter)
{
    QLineEdit* field = m_screen->cartPane()->summary()->discountField();
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, amount);
    // Without Enter the focus stays in the field, which leaves it to the next key to settle the
    // amount.
    if (enter) QTest::keyClick(field, Qt::Key_Return);
}

QStringList BuyScreenFixture::floating(FloatingMessage::Kind kind)
{
    QStringList texts;
    for (auto* message : window().findChildren<FloatingMessage*>())
        if (message->kind() == kind) texts << message->text();
    return texts;
}

long long BuyScreenFixture::count(const char* table)
{
    return (*db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QString::fromLatin1(table)))["n"].get<long long>();
}

}  // namespace korval::test
