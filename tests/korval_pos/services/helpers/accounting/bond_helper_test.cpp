/*
 * Posts vouchers and journal entries as users with different roles and checks who gets through.
 * Both tests build a draft with receipt(), take a snapshot, call the helpers, and then either read
 * the stored result back or compare the refusal and the unchanged snapshot. The first test covers
 * createBond alone and watches the two balances; the second sends a voucher and a journal entry of
 * the same kind through their own helpers and expects the same answer from both. Cases share one
 * database, so the baselines are taken anew in each pass.
 */
#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/posting_fixture.h"

#include <cmath>

namespace korval::test {
namespace {

class BondHelperTest : public PostingFixture {
protected:
    // A draft of 40 from cash to purchases, without an id. The serial number is read from the
    // counters at the time of the call, so a draft should be built just before it is posted, not
    // once for all cases.
    Bond receipt()
    {
        return Bond{.serialNo = service().counters().getCurrentBondNo(),
                    .fromAccount = QStringLiteral("acc-12101"),
                    .fromName = QStringLiteral("Cash"),
                    .toAccount = QStringLiteral("acc-541"),
                    .toName = QStringLiteral("Purchases"),
                    .user = QStringLiteral("u1"),
                    .userName = QStringLiteral("Amal"),
                    .type = QStringLiteral("supplier_payment"),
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
            // The absolute change is compared: this pins the amount moved on both accounts, but
            // not the direction.
            EXPECT_DOUBLE_EQ(std::abs(balanceOf("12101") - cash), 40);
            EXPECT_DOUBLE_EQ(std::abs(balanceOf("541") - purchases), 40);
            continue;
        }
        // The refusal names "bonds" alone, although the "receipt" role would also have let this
        // voucher through.
        EXPECT_EQ(outcome.refusals(), (Refusals{{RefusalCode::MissingRole, {QStringLiteral("bonds")}}}));
        EXPECT_EQ(snapshot(), before);
    }
    // Two of the four cases post, so a refused case that left a voucher behind would make this
    // three or more.
    EXPECT_EQ(service().bondHelper->findBonds().size(), 2u);
}

// The voucher screen opens for either voucher role; each kind is still posted only by
// the role of its direction, or by "bonds", and the stored user is who posted it.
TEST_F(BondHelperTest, EachKindIsPostedOnlyByItsOwnRolesUnderThePostersName)
{
    const auto clerk = [](const char* role) {
        return User{.id = QStringLiteral("u-") + QLatin1String(role), .name = QLatin1String(role),
                    .roles = {QLatin1String(role)}};
    };
    const User receiver = clerk("catch_receipt"), payer = clerk("receipt"), keeper = clerk("bonds");
    const struct {
        const char* kind;
        const User& poster;
        const char* refusedRole;  // none when posted
    } cases[] = {
        {"customer_payment", receiver, nullptr}, {"customer_payment", payer, "bonds"},
        {"cash_in", payer, "bonds"},             {"cash_in", keeper, nullptr},
        {"supplier_payment", payer, nullptr},    {"supplier_payment", receiver, "bonds"},
        {"expense", payer, nullptr},             {"cash_out", receiver, "bonds"},
        {"cash_transfer", receiver, "bonds"},    {"cash_transfer", payer, "bonds"},
        {"manual", keeper, nullptr},             {"purchase_cash", payer, "bonds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " by " + ss(c.poster.name));
        const QString before = snapshot();
        Bond bond = receipt();
        bond.type = QLatin1String(c.kind);
        JournalEntryLine debit{.accountId = standardAccountId(QStringLiteral("541")), .debit = 5};
        JournalEntryLine credit{.accountId = standardAccountId(QStringLiteral("12101")), .credit = 5};
        // The entry, like the draft voucher, names u1 as its user, and no clerk has that id. The
        // checks on the stored user below therefore fail if the helpers keep the name in the
        // draft.
        const JournalEntry entry{.serialNo = service().counters().getCurrentJournalEntryNo(),
                                 .createdAt = DateTime::now(), .type = QLatin1String(c.kind),
                                 .user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"),
                                 .lines = {debit, credit}};
        // Both calls run before any check, so one snapshot comparison covers the voucher and the
        // journal entry together.
        const Outcome<Bond> voucher = service().bondHelper->createBond(c.poster, bond);
        const Outcome<JournalEntry> journal = service().journalEntryHelper->createJournalEntry(c.poster, entry);
        if (c.refusedRole) {
            const Refusals want{{RefusalCode::MissingRole, {QLatin1String(c.refusedRole)}}};
            EXPECT_EQ(voucher.refusals(), want);
            EXPECT_EQ(journal.refusals(), want);
            EXPECT_EQ(snapshot(), before);
            continue;
        }
        ASSERT_TRUE(voucher);
        ASSERT_TRUE(journal);
        const Bond stored = *service().bondHelper->findBond(*voucher->id);
        EXPECT_EQ(stored.user, *c.poster.id);
        EXPECT_EQ(stored.userName, c.poster.name);
        const JournalEntry kept = *service().journalEntryHelper->findJournalEntryWithLines(*journal->id);
        EXPECT_EQ(kept.user, *c.poster.id);
        EXPECT_EQ(kept.userName, c.poster.name);
    }
}

}  // namespace
}  // namespace korval::test
