// Saving a purchase cart without the buy screen: the cart's reasons in order, refusals
// that store and print nothing, and a failing printer after the commit that keeps the
// one purchase and raises the failure card.
#include "../screens/buy/buy_shop_fixture.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/providers/purchase_checkout.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/shell/print_failure_alert.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTest>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// A printer out of paper; called on the print queue's thread.
class OutOfPaper final : public PrinterProgram {
public:
    // Ignores both arguments and fails each time, so one job is enough to reach the failure path.
    // The text "paper out" is what the last test looks for on the card.
    PrintRun print(const QString&, const QString&) override
    {
        QMutexLocker lock(&m_mutex);
        ++m_calls;
        return PrintRun{.outcome = PrintRun::Outcome::Failed, .exitCode = 3, .output = QStringLiteral("paper out")};
    }
    int calls()
    {
        // The count goes up on the queue's thread and is read on the test's, so both sides take
        // the lock.
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    QMutex m_mutex;
    int m_calls = 0;
};

class PurchaseCheckoutTest : public BuyShopFixture {
protected:
    void SetUp() override
    {
        // The base comes first, and the print service before the checkout, which is handed a
        // reference to it.
        BuyShopFixture::SetUp();
        startServices();
        printing = std::make_unique<PrintService>(printer);
        // As the window shows them.
        QObject::connect(printing.get(), &PrintService::failed, [](const PrintFailure& f) { showPrintFailure(f); });
        checkout = std::make_unique<PurchaseCheckout>(app(), storesOf(service()), *printing);
        // Collects results for the tests to wait on. The lambda holds this, and the connection
        // ends with its sender, which TearDown destroys while the fixture still exists.
        QObject::connect(checkout.get(), &PurchaseCheckout::printFinished, [this](const PrintJobResult& r) { ended.push_back(r); });
    }
    void TearDown() override
    {
        // Reverse of SetUp: the checkout goes before the print service it was given, and both
        // before the base takes down the shop beneath them.
        checkout.reset();
        printing.reset();
        BuyShopFixture::TearDown();
    }
    void usePrimaryPrinter()
    {
        service().printersCache = {PosPrinter{.id = QStringLiteral("p1"), .name = QStringLiteral("Office"),
                                              .address = QStringLiteral("office-1"), .type = QStringLiteral("80mm"),
                                              .isPrimary = true}};
    }
    long long rows(const char* table)
    {
        // A table name cannot be bound as an SQL parameter, so it is joined into the text; pass
        // fixed names only. COUNT(*) yields a row even for an empty table, so there is a result to
        // dereference.
        return (*db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QString::fromLatin1(table)))["n"].get<long long>();
    }

    // Declared before the print service, so it is destroyed after it.
    OutOfPaper printer;
    std::unique_ptr<PrintService> printing;
    std::unique_ptr<PurchaseCheckout> checkout;
    std::vector<PrintJobResult> ended;
};

TEST_F(PurchaseCheckoutTest, CartReasonsComeInOrder)
{
    using C = RefusalCode;
    BuyCart cart;
    EXPECT_EQ(PurchaseCheckout::refusalsOf(cart), (Refusals{{C::CartEmpty}, {C::SupplierRequired}, {C::CartTotalNotPositive}}));

    cart = cartOf({{"tea-piece", 1}});
    cart.supplier = supplierGulf;
    EXPECT_TRUE(PurchaseCheckout::refusalsOf(cart).empty());

    // The one tea piece comes to a net of 100.00, so this is a single cent too much.
    cart.discountText = QStringLiteral("100.01");
    EXPECT_EQ(PurchaseCheckout::refusalsOf(cart).front(), Refusal{C::DiscountAboveNet});
    cart.discountText = QStringLiteral("100.00");  // equal to the net: nothing left to pay
    EXPECT_EQ(PurchaseCheckout::refusalsOf(cart), Refusals{{C::CartTotalNotPositive}});

    // Clears the discount first: 100.00 against the zero net made below would add a reason of its
    // own.
    cart.discountText = QStringLiteral("0.00");
    cart.items[0].qty = 0;
    cart.items[0].price = -1;
    // Reasons about the whole cart come before those about a line, and quantity before price. The
    // "1" is the line's number counted from one, for items[0].
    EXPECT_EQ(PurchaseCheckout::refusalsOf(cart),
              (Refusals{{C::CartTotalNotPositive}, {C::CartLineQuantityNotPositive, {"1"}}, {C::LinePriceNegative, {"1"}}}));
}

TEST_F(PurchaseCheckoutTest, RefusedSavesStoreAndPrintNothing)
{
    // With a printer set up, an empty queue cannot be put down to having nowhere to print.
    usePrimaryPrinter();
    const User seller{.id = QStringLiteral("u-sell"), .name = QStringLiteral("Amal"), .roles = {QStringLiteral("sell")}};
    BuyCart full = cartOf({{"tea-piece", 2}});
    full.supplier = supplierGulf;
    BuyCart noSupplier = cartOf({{"tea-piece", 2}});
    struct Case {
        const char* name;
        // A reference, so the carts must outlive the table of cases; the actor is copied.
        const BuyCart& cart;
        User actor;
        Refusal first;
    };
    const Case cases[] = {
        {"no supplier", noSupplier, buyer, {RefusalCode::SupplierRequired}},
        {"not a buyer", full, seller, {RefusalCode::MissingRole, {QStringLiteral("buy")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome<Buy> saved = checkout->save(c.actor, c.cart, PaymentKind::Cash);
        // Ends the test here if a save went through, before a refusal is read from a success.
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.refusal(), c.first);
    }
    for (const char* table : {"purchases", "purchases_items", "stock_movements", "bonds"}) EXPECT_EQ(rows(table), 0) << table;
    EXPECT_EQ(checkout->pendingPrints(), 0);
    EXPECT_EQ(printing->pendingJobs(), 0);
}

TEST_F(PurchaseCheckoutTest, AFailingPrinterKeepsOnePurchaseAndRaisesTheCard)
{
    usePrimaryPrinter();
    std::vector<MessageData> cards;
    // Declared after cards, so it is destroyed first and its lambda never outlives the vector it
    // fills. Messages that are not errors are dropped.
    AlertStack::PresenterScope capture([&](const MessageData& m, bool isError) {
        if (isError) cards.push_back(m);
    });
    BuyCart cart = cartOf({{"tea-piece", 2}, {"coffee-cup", 1}});
    cart.supplier = supplierNajd;

    const Outcome<Buy> saved = checkout->save(buyer, cart, PaymentKind::Delayed);
    ASSERT_TRUE(saved) << refusalText(saved.refusal(), RefusalTexts::english()).toStdString();
    EXPECT_EQ(saved->type, QStringLiteral("Delayed"));
    EXPECT_EQ(saved->user, buyer.id);
    // The purchase is already saved while its print is outstanding; the count drops to zero only
    // after the wait below.
    EXPECT_EQ(checkout->pendingPrints(), 1);

    // Runs the event loop while waiting, up to ten seconds. It waits for both the result and the
    // card, so the test does not depend on which arrives first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.empty() && !cards.empty(); }, 10000));
    EXPECT_EQ(checkout->pendingPrints(), 0);
    EXPECT_FALSE(ended[0].printed);
    ASSERT_TRUE(ended[0].failure.has_value());
    EXPECT_EQ(printer.calls(), 1);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_TRUE(cards[0].message.contains(QStringLiteral("paper out"))) << cards[0].message.toStdString();
    EXPECT_EQ(rows("purchases"), 1);
    // One row per cart line, not per unit: two teas and one coffee make two item rows and two
    // stock movements.
    EXPECT_EQ(rows("purchases_items"), 2);
    EXPECT_EQ(rows("stock_movements"), 2);
}

}  // namespace
}  // namespace korval::test
