// An item or unit that documents name stays in the catalogue: deleting it is refused
// with its reason in both languages and removes nothing, so the stock ledger, returns
// and reprints keep finding it. One that no document names is deleted as before.
#include "korval_pos/services/helpers/posting_fixture.h"

#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"

#include <gtest/gtest.h>

namespace korval::test {
namespace {

class ItemInDocumentsTest : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        addTea();
        addSupplier();
        addMint();
    }
    ItemHelper& items() { return *service().itemHelper; }
    Item tea() { return *items().findItemById(QStringLiteral("tea")); }

    const User manager{.id = QStringLiteral("u9"), .name = QStringLiteral("Huda"),
                       .roles = {QStringLiteral("inventoryManage"), QStringLiteral("buy")}};
};

TEST_F(ItemInDocumentsTest, AnItemOrUnitThatDocumentsNameIsNotDeleted)
{
    const Outcome<Buy> bought = service().purchaseHelper->createPurchase(
        manager, Buy{.supplier = QStringLiteral("sup-1"), .supplierName = QStringLiteral("Nile Traders"),
                     .user = QStringLiteral("u9"), .userName = QStringLiteral("Huda"), .type = QStringLiteral("Cash"),
                     .cash = 120, .total = 120,
                     .items = {BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("شاي"),
                                       .unit = QStringLiteral("tea-box"), .unitName = QStringLiteral("Box"), .qty = 1,
                                       .price = 120}},
                     .createdAt = DateTime::now()});
    ASSERT_TRUE(bought);

    const QString before = snapshot();
    expectRefusals(items().deleteItem(manager, tea()).refusals(),
                   {{{RefusalCode::ItemInDocuments, {QStringLiteral("شاي")}},
                     QStringLiteral("شاي cannot be deleted: sales, purchases or stock movements name it"),
                     QStringLiteral("لا يمكن حذف ") + isolatedValue("شاي") +
                         QStringLiteral(": مبيعات أو مشتريات أو حركات مخزون تشير إليه")}});
    expectRefusals(items().deleteItemUnit(manager, QStringLiteral("tea-box")).refusals(),
                   {{{RefusalCode::ItemUnitInDocuments, {QStringLiteral("Box")}},
                     QStringLiteral("The unit Box cannot be deleted: sales or purchases name it"),
                     QStringLiteral("لا يمكن حذف الوحدة ") + isolatedValue("Box") +
                         QStringLiteral(": مبيعات أو مشتريات تشير إليها")}});
    EXPECT_FALSE(items().deleteItemUnitsByItem(manager, QStringLiteral("tea")));
    EXPECT_EQ(snapshot(), before);

    // A later return of the purchase still finds the item and moves its stock.
    const User returner{.id = QStringLiteral("u9"), .name = QStringLiteral("Huda"), .roles = {QStringLiteral("purchases")}};
    ASSERT_TRUE(service().purchaseHelper->processReturn(returner, *bought->id, {}, QStringLiteral("damaged"),
                                                        ReturnKind::WholeDocument));
    EXPECT_EQ(rowCount("stock_movements"), 2);

    // A unit no document names goes; so does an item no document names.
    EXPECT_EQ(*items().deleteItemUnit(manager, QStringLiteral("tea-piece")), 1);
    EXPECT_EQ(*items().deleteItem(manager, *items().findItemById(QStringLiteral("mint"))), 1);
    EXPECT_FALSE(items().findItemById(QStringLiteral("mint")));
}

}  // namespace
}  // namespace korval::test
