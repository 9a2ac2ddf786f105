// Stock in primary units: a unit whose factor cannot be used refuses the sale and the
// purchase alike, before anything is written.
#include "korval_pos/services/helpers/posting_fixture.h"

#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/utils/log.h"

namespace korval::test {
namespace {

// The sale and the purchase trade the same single box of tea, so one change to the unit's factor
// hits both posting paths.
class StockLedgerTest : public PostingFixture {
protected:
    // The base fixture has to come first, since the tea and the supplier are added to what it sets
    // up. The documents below refer to both by id.
    void SetUp() override
    {
        PostingFixture::SetUp();
        addTea();
        addSupplier();
    }

    static Sell saleOfABox()
    {
        // The amounts agree with each other: 120 plus 18 tax is 138, paid in full in cash. This
        // leaves the unit's factor as the reason for a refusal, as the successful posting at the
        // end of the test confirms.
        return Sell{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Cash"),
                    .cash = 138, .total = 138,
                    .items = {SellItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"),
                                       .unit = QStringLiteral("tea-box"), .unitName = QStringLiteral("Box"),
                                       .qty = 1, .price = 120, .tax = 18}}};
    }
    // The purchase's movements name the buyer: one without an id would have them refused.
    const User buyer{.id = QStringLiteral("u1"), .name = QStringLiteral("Salma"), .roles = {QStringLiteral("buy")}};
    static Buy purchaseOfABox()
    {
        // One box at 120 without tax, so cash and total are 120. The user id matches the buyer
        // passed to createPurchase.
        return Buy{.supplier = QStringLiteral("sup-1"), .supplierName = QStringLiteral("Nile Traders"),
                   .user = QStringLiteral("u1"), .userName = QStringLiteral("Salma"), .type = QStringLiteral("Cash"),
                   .cash = 120, .total = 120,
                   .items = {BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"),
                                     .unit = QStringLiteral("tea-box"), .unitName = QStringLiteral("Box"), .qty = 1,
                                     .price = 120}},
                   .createdAt = DateTime::now()};
    }
};

TEST_F(StockLedgerTest, AUnitFactorThatIsNotAPositiveNumberRefusesSalesAndPurchasesAlike)
{
    struct Case {
        // Spliced into the UPDATE as it stands, which is how the table can hold a quoted text and
        // NULL as well as plain numbers.
        const char* factor;  // as SQL
        const char* refusal;
    };
    // There are two kinds of failure: 0 and -12 are numbers but not positive, while the text and
    // NULL cannot be read as a number, and their message quotes the stored value.
    const Case cases[] = {
        {"0", "Invalid conversion factor of unit tea-box"},
        {"-12", "Invalid conversion factor of unit tea-box"},
        {"'a dozen'", "Invalid number for a unit factor: \"a dozen\""},
        {"NULL", "Invalid number for a unit factor: null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        db().execute(QStringLiteral("UPDATE item_units SET qty = %1 WHERE id = 'tea-box'").arg(QLatin1String(c.factor)));
        // Taken after the factor is changed, so that the test's own UPDATE does not count as a
        // difference.
        const QString before = snapshot();
        LogCapture log;
        EXPECT_FALSE(service().salesHelper->createSale(seller, saleOfABox()));
        // Both paths give the same reason under different prefixes: the sale logs a business logic
        // error, and the purchase logs a validation error on purchases[new].
        EXPECT_TRUE(log.contains(QStringLiteral("Business Logic Error: ") + QLatin1String(c.refusal)));
        EXPECT_FALSE(service().purchaseHelper->createPurchase(buyer, purchaseOfABox()));
        EXPECT_TRUE(
            log.contains(QStringLiteral("Validation Error - purchases[new]: ") + QLatin1String(c.refusal)));
        // One comparison after both attempts covers the two refusals together: neither may leave a
        // partial document, movement or stock change in what the snapshot covers.
        EXPECT_EQ(snapshot(), before);
    }
    // A usable text factor counts as its number.
    db().execute(QStringLiteral("UPDATE item_units SET qty = '12' WHERE id = 'tea-box'"));
    // The purchase puts one box on the shelf and the sale takes one off, so the stock ends where
    // it began, at 100.
    ASSERT_TRUE(service().purchaseHelper->createPurchase(buyer, purchaseOfABox()));
    ASSERT_TRUE(service().salesHelper->createSale(seller, saleOfABox()));
    EXPECT_EQ((*db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = 'tea'")))["qty"], 100.0);
}

}  // namespace
}  // namespace korval::test
