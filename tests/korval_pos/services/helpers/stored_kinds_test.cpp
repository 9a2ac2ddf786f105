// The stored payment kind of a document decides where its money goes back: each known
// kind, and a text no kind is stored as (a document pushed by the cloud, a case that
// differs), through the sale return, the purchase and the purchase return.
#include "korval_pos/services/helpers/posting_fixture.h"

#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/models/bond.h"
#include "test_fixtures/shop_owner.h"

namespace korval::test {
namespace {

// Posts a sale or purchase of 23.00 for each payment kind in a table, returns the whole document
// and checks where the money went. The fixture supplies the goods, a supplier and a customer with
// a credit limit. Sale returns are judged by the credited line of their journal entry, purchases
// and their returns by the vouchers they add. The cases of one test run against the same data, so
// what an earlier case posted is still there for the next one.
class StoredKindsTest : public PostingFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the records added below go through the services it
        // prepares.
        PostingFixture::SetUp();
        addTea();
        addSupplier();
        Account customer = sampleAccount(QStringLiteral("cust"), QStringLiteral("12501"), QStringLiteral("debtor"),
                                         QStringLiteral("125"));
        // The limit lies between one sale on account (23) and two (46), so the first fits and the
        // second does not. Changing the sale total means checking this number again.
        customer.creditLimit = 30;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no case runs without
        // the customer.
        ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(), customer));
    }

    // Two pieces of tea at 10 with 1.50 tax each, paid as `type` says: 23.00.
    Sell sale(const QString& type, double cash, double ePayment) const
    {
        SellItem piece{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-piece"),
                       .unitName = QStringLiteral("Piece"), .qty = 2, .price = 10, .tax = 1.5};
        // The total is fixed at 2 x 10 + 2 x 1.50 = 23 and is not worked out from the arguments. A
        // change to the piece above must be carried over here and to the amounts in the case
        // table.
        return Sell{.customer = QStringLiteral("cust"), .type = type, .cash = cash, .ePayment = ePayment, .total = 23,
                    .items = {piece}};
    }
    // The account and note of the refund line of the document's entry; none without one.
    std::optional<std::pair<QString, QString>> refundLine(const QString& sourceId)
    {
        const auto entries =
            service().journalEntryHelper->findJournalEntries(Filter("sourceId = ?", {jText(sourceId)}));
        // Two entries for one document count as a failure just like none: the empty result never
        // equals an expected pair.
        if (entries.size() != 1) return std::nullopt;
        for (const JournalEntryLine& l : service().journalEntryHelper->loadLinesFor(*entries.front().id))
            if (l.credit > 0) return std::pair{l.accountNo, l.note.value_or(QString())};
        return std::nullopt;
    }

    // Sales are made by the fixture's seller and returned by this second user, while the buyer
    // below both makes and returns purchases.
    const User clerk{.id = QStringLiteral("u2"), .name = QStringLiteral("Badr"), .roles = {QStringLiteral("sales")}};
    const User buyer{.id = QStringLiteral("u3"), .name = QStringLiteral("Salma"),
                     .roles = {QStringLiteral("buy"), QStringLiteral("purchases")}};
};

TEST_F(StoredKindsTest, ASaleReturnRefundsByHowTheSaleWasPaidAndRefusesAnUnknownKind)
{
    struct Case {
        const char* type;
        double cash, ePayment;
        const char* account;  // none: refused, nothing written
        const char* note;
    };
    // The refund account does not follow the way of paying: cash, electronic and split payments
    // (13 + 10) all come back from 12101, and only the sale on account reduces the customer's own
    // 12501.
    const std::vector<Case> cases = {
        {"Cash", 23, 0, "12101", "Cash refund"},
        {"E-Payment", 0, 23, "12101", "Cash refund"},
        {"Dual", 13, 10, "12101", "Cash refund"},
        {"Delayed", 0, 0, "12501", "AR reduction"},
        {"cash", 23, 0, nullptr, nullptr},
        {"Layaway", 23, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const auto stored = service().salesHelper->createSale(seller, sale(QString::fromLatin1(c.type), c.cash, c.ePayment));
        ASSERT_TRUE(stored);
        // Taken after the sale is stored, so the comparison covers the return alone. The sale
        // itself is accepted even for an unknown kind.
        const QString before = snapshot();
        const auto back = service().salesHelper->processReturn(clerk, *stored->id, {}, QStringLiteral("torn"),
                                                               ReturnKind::WholeDocument);
        if (!c.account) {
            ASSERT_FALSE(back);
            EXPECT_EQ(back.refusals().front().code, RefusalCode::DocumentNotPosted);
            EXPECT_EQ(snapshot(), before);
            // A refused return holds no document, so the checks below must not read it.
            continue;
        }
        ASSERT_TRUE(back);
        EXPECT_EQ(back->type, QStringLiteral("Return"));
        EXPECT_EQ(refundLine(*back->id),
                  (std::pair{QString::fromLatin1(c.account), QString::fromLatin1(c.note)}));
    }

    // Only a sale left on account is held to the customer's limit: 23 owed, 30 allowed.
    ASSERT_TRUE(service().salesHelper->createSale(seller, sale(QStringLiteral("Delayed"), 0, 0)));
    // The sale just above is still owed, so this one would bring the debt to 46. That earlier sale
    // fits only because the Delayed case in the loop was returned and its 23 taken off again.
    const auto overLimit = service().salesHelper->createSale(seller, sale(QStringLiteral("Delayed"), 0, 0));
    ASSERT_FALSE(overLimit);
    EXPECT_EQ(overLimit.refusals().front().code, RefusalCode::CreditLimitExceeded);
    EXPECT_TRUE(service().salesHelper->createSale(seller, sale(QStringLiteral("Layaway"), 0, 0)));
}

TEST_F(StoredKindsTest, APurchaseOfAnUnknownKindIsPaidFromTheTillAndItsReturnLeavesTheMoneyWhereItIs)
{
    struct Case {
        const char* type;
        double cash, ePayment;
        // The purchase's voucher (from the first account) and its return's (to the second);
        // the return of an unknown kind gets none.
        const char* paidFrom;
        const char* voucherType;
        const char* refundedTo;
    };
    // Delayed and Layaway both pay 0 and 0 yet expect different accounts, so the kind and not the
    // amounts picks the account. An electronic purchase is paid from 12102 but refunded to 12101.
    const std::vector<Case> cases = {
        {"Cash", 23, 0, "12101", "purchase_cash", "12101"},
        {"E-Payment", 0, 23, "12102", "purchase_epayment", "12101"},
        {"Delayed", 0, 0, "21101", "purchase_delayed", "21101"},
        {"Layaway", 0, 0, "12101", "purchase", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Vouchers of earlier cases remain, so counts are taken relative to this one: a known kind
        // ends at two more, an unknown kind at one more.
        const std::size_t vouchersBefore = service().bondHelper->findBonds().size();
        const Buy purchase{.supplier = QStringLiteral("sup-1"), .supplierName = QStringLiteral("Nile Traders"),
                           .type = QString::fromLatin1(c.type), .cash = c.cash, .ePayment = c.ePayment, .total = 23,
                           .items = {BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("شاي"),
                                             .unit = QStringLiteral("tea-piece"), .qty = 2, .price = 10, .tax = 1.5}},
                           .createdAt = DateTime::now()};
        const auto stored = service().purchaseHelper->createPurchase(buyer, purchase);
        ASSERT_TRUE(stored);
        auto vouchers = service().bondHelper->findBonds();
        ASSERT_EQ(vouchers.size(), vouchersBefore + 1);
        const QString account = QString::fromLatin1(c.paidFrom);
        // For 21101 the voucher names the supplier's own account, sup-1, instead of the standard
        // account. Reading the last element relies on findBonds listing the newest voucher last.
        EXPECT_EQ(vouchers.back().fromAccount,
                  account == QLatin1String("21101") ? QStringLiteral("sup-1") : standardAccountId(account));
        EXPECT_EQ(vouchers.back().type, QString::fromLatin1(c.voucherType));
        // The std::string makes this a comparison of text; two const char pointers would be
        // compared by address. Only Delayed is reworded in the note, so Layaway appears as it was
        // given.
        EXPECT_EQ(vouchers.back().note, QStringLiteral("Purchase ") + stored->invoiceNo + QStringLiteral(" - ") +
                                            (c.type == std::string("Delayed") ? QStringLiteral("Delayed Payment")
                                                                               : QString::fromLatin1(c.type)));

        const auto back = service().purchaseHelper->processReturn(buyer, *stored->id, {}, QStringLiteral("damaged"),
                                                                  ReturnKind::WholeDocument);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->type, QStringLiteral("Return"));
        // The list read earlier does not grow by itself, so it is fetched again to see the
        // return's voucher.
        vouchers = service().bondHelper->findBonds();
        // Unlike a sale return, this return is accepted for an unknown kind; the unchanged count
        // shows that no money was moved.
        if (!c.refundedTo) {
            EXPECT_EQ(vouchers.size(), vouchersBefore + 1);
            continue;
        }
        ASSERT_EQ(vouchers.size(), vouchersBefore + 2);
        const QString to = QString::fromLatin1(c.refundedTo);
        EXPECT_EQ(vouchers.back().type, QStringLiteral("purchase_return"));
        EXPECT_EQ(vouchers.back().toAccount, to == QLatin1String("21101") ? QStringLiteral("sup-1") : standardAccountId(to));
    }
}

}  // namespace
}  // namespace korval::test
