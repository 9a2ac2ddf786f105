#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/posting_fixture.h"

#include <cmath>

namespace korval::test {
namespace {

class BondHelperTest : public PostingFixture {
protected:
    Bond receipt()
    {
        return Bond{.serialNo = service().counters().getCurrentBondNo(),
                    .fromAccount = QStringLiteral("acc-12101"),
                    .fromName = QStringLiteral("Cash"),
                    .toAccount = QStringLiteral("acc-541"),
                    .toName = QStringLiteral("Purchases"),
                    .user = QStringLiteral("u1"),
                    .userName = QStringLiteral("Amal"),
                    .type = QStringLiteral("payment"),
                    .price = 40,
                    .createdAt = DateTime::now()};
    }
};

TEST_F(BondHelperTest, OnlyAUserWithAVoucherRolePostsAVoucher)
{
    const struct {
        const char* name;
        QStringList roles;
        bool posted;
    } cases[] = {
        {"no roles", {}, false},
        {"a cashier", {QStringLiteral("sell"), QStringLiteral("sales")}, false},
        {"bonds", {QStringLiteral("bonds")}, true},
        {"the voucher screen's payment role", {QStringLiteral("receipt")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = snapshot();
        const double cash = balanceOf("12101");
        const double purchases = balanceOf("541");
        const Outcome<Bond> outcome = service().bondHelper->createBond(User{.roles = c.roles}, receipt());
        EXPECT_EQ(outcome.has_value(), c.posted);
        if (c.posted) {
            EXPECT_TRUE(service().bondHelper->findBond(*outcome->id));
            EXPECT_DOUBLE_EQ(std::abs(balanceOf("12101") - cash), 40);
            EXPECT_DOUBLE_EQ(std::abs(balanceOf("541") - purchases), 40);
            continue;
        }
        EXPECT_EQ(outcome.refusals(), (Refusals{{RefusalCode::MissingRole, {QStringLiteral("bonds")}}}));
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(service().bondHelper->findBonds().size(), 2u);
}

}  // namespace
}  // namespace korval::test
