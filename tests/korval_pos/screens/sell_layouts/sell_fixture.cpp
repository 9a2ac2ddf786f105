/*
 * Fills an open service's database with a small shop and drives a sell screen over it through a
 * real window. SetUp opens the service, seeds it and stores the users; openSell then signs one of
 * them in and sets m_screen, which tabs, tapCart and lines go through, so a test calls openSell
 * before any of these. Input travels as synthetic keys and clicks, and results are read back as
 * copies of the active tab's lines. The payment dialog factory is state shared by the whole
 * process: SetUp replaces it and TearDown clears it.
 */
#include "sell_fixture.h"
#include "korval_pos/services/catalogue_seed.h"

#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/screens/sell_layouts/barcode_scanner_listener.h"
#include "korval_pos/screens/sell_layouts/sell_checkout.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/list_table_view.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "test_fixtures/shop_owner.h"
#include "test_fixtures/standard_chart.h"
#include "../screenshot_support.h"

#include <QTest>
#include <QWindow>

#include <memory>

namespace korval::test {

namespace {

// Both questions are answered with no choice before the call returns, so a test that starts a
// payment gets no dialog to wait for or close.
class ClosingPaymentDialogs : public PaymentDialogs {
public:
    void askCashOrSplit(SellScreen&, PaymentKind, double, Answer answer) override { answer(std::nullopt); }
    void askSaveOrPrint(SellScreen&, PaymentKind, double, Answer answer) override { answer(std::nullopt); }
};

}  // namespace

ItemUnit shopUnit(const QString& id, const QString& item, const QString& name, double factor, double price,
                  const QString& serial)
{
    ItemUnit u;
    u.id = id;
    u.item = item;
    // The unit id comes from the name alone, so the "piece" of two items shares "unit-piece",
    // while `id` tells the two records apart.
    u.unitId = QStringLiteral("unit-") + name;
    u.name = name;
    u.nameEn = name;
    u.qty = factor;
    u.price = price;
    u.serialNo = serial;
    return u;
}

// `units` must hold at least one unit, since the primary one is taken with front().
void addShopItem(DatabaseService& service, const QString& id, const QString& name, const QString& category, double tax,
                 std::vector<ItemUnit> units, const QString& type, std::optional<double> price)
{
    Item item;
    item.id = id;
    item.name = name;
    item.nameEn = name;
    item.category = category;
    item.taxPerc = tax;
    item.type = type;
    item.price = price;
    // Read the primary id before the next line moves `units` away; after the move front() would
    // have nothing to refer to.
    item.unit = units.front().id.value_or(QString());
    item.units = std::move(units);
    seedItem(service.database(), std::move(item));
}

void addPieceItem(DatabaseService& service, const char* id, const char* code, double price)
{
    const QString item = QStringLiteral("item-") + QLatin1String(id);
    // The bakery category is created by seedSellShop with the global discount off.
    addShopItem(service, item, QLatin1String(id), shop::bakery, 0,
                {shopUnit(QStringLiteral("u-") + QLatin1String(id), item, QStringLiteral("piece"), 1, price,
                          QLatin1String(code))});
}

Account customerSara()
{
    Account a;
    a.id = QStringLiteral("cust-sara");
    a.name = QStringLiteral("Sara Adam");
    a.accountNo = QStringLiteral("12501");
    a.type = QStringLiteral("debtor");
    a.subType = QStringLiteral("customer");
    a.parentNo = QStringLiteral("125");
    return a;
}

void seedSellShop(DatabaseService& service)
{
    seedStandardChart(service);
    // The flag decides whether the shop's global discount reaches the category's items. Food alone
    // has it, so the same percentage lowers Rice and leaves Water as it is.
    const auto category = [&](const QString& id, const QString& name, bool discount) {
        Category c;
        c.id = id;
        c.name = name;
        c.nameEn = name;
        c.globalDiscountEnabled = discount;
        seedCategory(service.database(), c);
    };
    category(shop::food, QStringLiteral("Food"), true);
    category(shop::drinks, QStringLiteral("Drinks"), false);
    category(shop::bakery, QStringLiteral("Bakery"), false);
    // This user lives in memory only and carries the one role passed along here. The ids of the
    // two special categories are read back from the helper, because unlike the three above they
    // are not fixed by the seed.
    const User stocker{.id = QStringLiteral("u-stock"), .roles = {QStringLiteral("inventoryManage")}};
    const QString services = *service.categoryHelper->ensureSpecialCategory(stocker, SpecialCategory::Services)->id;
    const QString adds = *service.categoryHelper->ensureSpecialCategory(stocker, SpecialCategory::Adds)->id;

    // Built apart from the carton because shopUnit takes no minimum price. With 15 % tax, 115 is
    // 100 + 15 and the minimum 109.25 is 95 + 14.25, which leaves room for a discount of 5 before
    // tax.
    ItemUnit piece = shopUnit(shop::ricePiece, shop::rice, QStringLiteral("piece"), 1, 115, QStringLiteral("1001"));
    piece.minSellPrice = 109.25;
    addShopItem(service, shop::rice, QStringLiteral("Rice"), shop::food, 15,
                {piece, shopUnit(shop::riceCarton, shop::rice, QStringLiteral("carton"), 12, 1300, QStringLiteral("1012"))});
    // The same 115 as a piece of rice but untaxed, so a wrong tax split shows up as a difference
    // between the two.
    addShopItem(service, shop::water, QStringLiteral("Water"), shop::drinks, 0,
                {shopUnit(QStringLiteral("u-water"), shop::water, QStringLiteral("bottle"), 1, 115, QStringLiteral("2001"))});
    // The price is for one kilogram. No barcode is passed, so a label finds the unit by its PLU
    // code. The unit id repeats the whole item id: "item-cheese" gives "u-item-cheese".
    const auto weighed = [&](const QString& id, const QString& name, const QString& plu, double price) {
        ItemUnit kg = shopUnit(QStringLiteral("u-") + id, id, QStringLiteral("kg"), 1, price);
        kg.isScaleItem = true;
        kg.pluCode = plu;
        kg.scaleUnit = QStringLiteral("kg");
        addShopItem(service, id, name, shop::food, 0, {kg});
    };
    weighed(shop::cheese, QStringLiteral("Cheese"), QStringLiteral("00123"), 40);
    weighed(shop::olives, QStringLiteral("Olives"), QStringLiteral("02345"), 60);
    // Packs cost less than their bottles would (11 against 6 × 2 = 12, 21 against 24), so a price
    // also tells which unit was taken.
    addShopItem(service, shop::juice, QStringLiteral("Juice"), shop::drinks, 0,
                {shopUnit(QStringLiteral("u-juice-1"), shop::juice, QStringLiteral("bottle"), 1, 2),
                 shopUnit(QStringLiteral("u-juice-6"), shop::juice, QStringLiteral("pack of 6"), 6, 11),
                 shopUnit(QStringLiteral("u-juice-12"), shop::juice, QStringLiteral("crate of 12"), 12, 21)});
    addShopItem(service, shop::delivery, QStringLiteral("Delivery"), services, 0,
                {shopUnit(QStringLiteral("u-delivery"), shop::delivery, QStringLiteral("service"), 1, 10)},
                QStringLiteral("service"));
    // An add-on's price stands both on its unit and on the item itself; the two figures are kept
    // equal here and for the extra cheese.
    addShopItem(service, QStringLiteral("item-sauce"), QStringLiteral("Sauce"), adds, 0,
                {shopUnit(QStringLiteral("u-sauce"), QStringLiteral("item-sauce"), QStringLiteral("portion"), 1, 1)},
                QStringLiteral("add"), 1.0);
    addShopItem(service, QStringLiteral("item-extra-cheese"), QStringLiteral("Extra cheese"), adds, 0,
                {shopUnit(QStringLiteral("u-extra"), QStringLiteral("item-extra-cheese"), QStringLiteral("portion"), 1, 2)},
                QStringLiteral("add"), 2.0);

    FeeDefinition fee;
    fee.name = QStringLiteral("Service");
    fee.nameEn = QStringLiteral("Service");
    fee.fixedAmount = 5;
    const Outcome<FeeDefinition> made = service.feeDefinitionHelper->saveFee(shopOwner(), fee);
    // A failed assertion leaves seedSellShop at once, so the id below is not read from a failed
    // outcome.
    ASSERT_TRUE(made);
    // The screens' tests find it by a name of their own.
    service.database().execute(QStringLiteral("UPDATE fee_definitions SET id = 'fee-service' WHERE id = ?"),
                               {Json(made->id->toStdString())});
    for (const QString& name : {QStringLiteral("T1"), QStringLiteral("T2")}) {
        RestaurantTable table;
        // mid(1) drops the "T": "T1" becomes "table-1", the id that shop::table1 names.
        table.id = QStringLiteral("table-") + name.mid(1);
        table.name = name;
        ASSERT_TRUE(service.restaurantTableHelper->createRestaurantTable(shopOwner(), table));
    }
}

void SellScreenFixture::SetUp()
{
    ShellFixture::SetUp();
    openServiceWithDevice();
    // Needs the service opened on the line before, since the records are written straight into its
    // database.
    seedSellShop(service());
    cashier = addUser(QStringLiteral("Cashier"), QStringLiteral("cashier"), QStringLiteral("pass1"), {QStringLiteral("sell")});
    clerk = addUser(QStringLiteral("Clerk"), QStringLiteral("clerk"), QStringLiteral("pass1"), {QStringLiteral("reports")});
    // The cashier closes every payment dialog at once, unless a test opens the real ones.
    SellCheckout::dialogFactory() = [](AppContext&) { return std::make_shared<ClosingPaymentDialogs>(); };
}

void SellScreenFixture::TearDown()
{
    // The outside screen was built over the service's helpers and the window's context, so it goes
    // before the base class cleans up.
    m_outsideRoute.reset();
    // Left in place, the closing dialogs would also serve later tests in the same process. With
    // null the route's own dialogs are used.
    SellCheckout::dialogFactory() = nullptr;
    ShellFixture::TearDown();
}

SellScreen& SellScreenFixture::openSell(const User& user)
{
    openWindow(QStringLiteral("/device-mode"));
    // The user must be set before the push, because the route decides by the user's roles whether
    // to open.
    app().setUser(user);
    if (navigator().push(QStringLiteral("/sell"))) {
        m_screen = topAs<SellScreen>();
    } else {
        // The route refuses a user without "sell"; the screen is built as it stands.
        m_outsideRoute = std::make_unique<SellScreen>(
            window().context(), SellScreen::Stores{.items = *service().itemHelper, .categories = *service().categoryHelper},
            app().sellTabs());
        m_outsideRoute->resize(kScreen);
        m_outsideRoute->show();
        m_screen = m_outsideRoute.get();
    }
    // tabs() reads m_screen, so both branches above have to set it first. A timeout is reported as
    // a failure, yet the screen is still returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tabs().hasActiveTabs(); }, 3000));
    window().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
    return *m_screen;
}

SellTabsProvider& SellScreenFixture::tabs() { return m_screen->tabs(); }

// The id must exist, as the result is dereferenced directly. Each call reads the database again,
// so earlier changes to the record are seen.
Item SellScreenFixture::item(const QString& id) { return *service().itemHelper->findItemById(id); }

void SellScreenFixture::scan(const QString& code)
{
    // A scanner types a key a millisecond; a loaded test machine may stall longer than the
    // listener's gap between two synthetic keys, which a real scanner never does.
    if (m_screen && m_screen->scanner())
        m_screen->scanner()->setClock([tick = std::make_shared<qint64>(0)] { return ++*tick; });
    // Keys go to the window and not to a widget, so they take the path of real ones: whatever has
    // the focus may receive them first.
    QWindow* target = window().windowHandle();
    for (const QChar ch : code) QTest::keyClick(target, ch.toLatin1());
    QTest::keyClick(target, Qt::Key_Return);
}

void SellScreenFixture::tapCart(int row, CartTable::Column column)
{
    ListTableView* view = m_screen->cartTable()->table()->view();
    // visualRect answers in the viewport's coordinates, which is why the click is sent to the
    // viewport and not to the view.
    const QRect cell = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

// Returns copies, so a list taken earlier does not follow the cart, and changing it leaves the
// cart alone. Without an active tab it is empty.
std::vector<SellItem> SellScreenFixture::lines()
{
    std::vector<SellItem> out;
    if (const SellTab* tab = tabs().activeTab())
        for (const SellTab::Line& line : tab->sellItems()) out.push_back(*line);
    return out;
}

}  // namespace korval::test
