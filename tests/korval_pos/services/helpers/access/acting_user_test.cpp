// Every write of the store names its acting user and checks the right that its screen
// checks: one asked by somebody without that right stores nothing, whatever door it
// came through (a screen, the shop's network, a test's own call), and the same write by
// somebody holding the right is stored.
#include "korval_pos/services/helpers/posting_fixture.h"

#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/stock_ledger.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/devices/pos_terminal_helper.h"
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_pos/services/sync/sync_service.h"

#include <functional>

namespace korval::test {
namespace {

// The steps under the checked writes (the counters a document moves on, a movement
// its stock change records, a fee or a shop record written whole) have no door of their
// own: nobody outside their owners can call them, with or without a user.
template <class H> concept ActingUserOpenCounters = requires(H& h, const Device& d) { h.saveCounters(d); };
// Asks for the call without a user. The public updateDevice, which takes the acting user first,
// does not satisfy it, so the checked way in may exist while this one must not.
template <class H> concept ActingUserOpenDevice = requires(H& h, const Device& d) { h.updateDevice(d); };
template <class H> concept ActingUserOpenFee = requires(H& h, const FeeDefinition& f) { h.createFee(f); };
template <class H> concept ActingUserOpenFeeUpdate = requires(H& h, const FeeDefinition& f) { h.updateFee(f); };
template <class H> concept ActingUserOpenFeeDelete = requires(H& h, const QString& id) { h.deleteFee(id); };
template <class H> concept ActingUserOpenMovement = requires(H& h, const StockMovement& m) { h.createStockMovement(m); };
template <class H> concept ActingUserOpenRecord = requires(H& h, const StockMovement& m) { h.recordStockMovement(m); };
template <class H> concept ActingUserOpenTable = requires(H& h, const RestaurantTable& t) { h.updateRestaurantTable(t); };
// The requires-expressions see each class as an outside caller does. Because H is a template
// parameter, a private or absent member gives false instead of an error, and the build stops here
// if such a step becomes callable. A renamed method gives false too, so a concept has to be
// renamed along with its method.
static_assert(!ActingUserOpenCounters<DeviceHelper> && !ActingUserOpenDevice<DeviceHelper>);
static_assert(!ActingUserOpenFee<FeeDefinitionHelper> && !ActingUserOpenFeeUpdate<FeeDefinitionHelper> &&
              !ActingUserOpenFeeDelete<FeeDefinitionHelper>);
static_assert(!ActingUserOpenMovement<StockMovementHelper> && !ActingUserOpenRecord<StockMovementHelper>);
static_assert(!ActingUserOpenTable<RestaurantTableHelper>);
// A balance with no posting behind it, a number no document took, a document's entry
// without its document, another user's shift, a record or the whole queue dropped.
template <class H> concept ActingUserOpenBalance = requires(H& h, const QString& id) { h.balanceTo(id, 1.0); };
template <class H> concept ActingUserOpenPost = requires(H& h, const std::vector<Ledger::Posting>& p) { h.post(p); };
template <class H> concept ActingUserOpenEntry = requires(H& h, const JournalEntry& e) { h.writeDocumentEntry(e); };
// One counter is enough: the question is whether an outsider can take a number at all, not which
// one.
template <class H> concept ActingUserOpenNumbers = requires(H& h) { h.take({DocumentCounters::Counter::Sell}); };
template <class H> concept ActingUserOpenShift = requires(H& h, const Session& s) { h.createSession(s); };
template <class H> concept ActingUserOpenShiftUpdate = requires(H& h, const Session& s) { h.updateSession(s); };
// The same string stands for both arguments because only their types count. A requires-expression
// is checked by the compiler and never run.
template <class H> concept ActingUserOpenDeletion = requires(H& h, const QString& t) { h.deleteLocalRecord(t, t); };
template <class H> concept ActingUserOpenQueue = requires(H& h) { h.clearSyncQueue(); };
// Same check for the steps that must stay tied to their owner: if a balance could be set or
// postings made directly, the ledger would no longer agree with its entries.
static_assert(!ActingUserOpenBalance<Ledger> && !ActingUserOpenPost<Ledger>);
static_assert(!ActingUserOpenEntry<JournalEntryHelper> && !ActingUserOpenNumbers<DocumentCounters>);
static_assert(!ActingUserOpenShift<SessionHelper> && !ActingUserOpenShiftUpdate<SessionHelper>);
static_assert(!ActingUserOpenDeletion<SyncService> && !ActingUserOpenQueue<SyncService>);

// Works on the posting fixture's shop and adds tea, the item unit that the stock movement below
// refers to.
class ActingUserTest : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        addTea();
    }
};

// Runs each write twice on the same database: first as a cashier, who must get the exact refusal
// and leave the tables untouched, then as a user who holds just the required right, who must get
// no refusal. The second run shows that the first was refused for the right alone and not for bad
// input.
TEST_F(ActingUserTest, EachWriteIsRefusedToWhomeverLacksItsRightAndStoredForWhoeverHoldsIt)
{
    // Holds a right, but one that none of the cases asks for, so the refusals cannot be put down
    // to a user without any rights.
    const User cashier = actingUser(QStringLiteral("u-c"), QStringLiteral("Cashier"), {QStringLiteral("sell")});
    // Created beforehand by somebody allowed to, so the deletion case has a target. Its number 519
    // stays clear of the 514 and 515 that the account case uses.
    const Account idle = *service().accountHelper->createAccount(
        bookkeeper, sampleAccount(QStringLiteral("acc-519"), QStringLiteral("519"), QStringLiteral("debtor"),
                                  QStringLiteral("51")));
    // Built anew for each call, so the number and the time are current. The refused attempt must
    // not use up the number, as the table digest would show.
    const auto voucher = [this] {
        return Bond{.serialNo = service().counters().getCurrentBondNo(), .fromAccount = standardAccountId(QStringLiteral("12101")),
                    .fromName = QStringLiteral("Cash"), .toAccount = standardAccountId(QStringLiteral("541")),
                    .toName = QStringLiteral("Purchases"), .type = QStringLiteral("cash_transfer"), .price = 12.5,
                    .createdAt = DateTime::now()};
    };
    const auto account = [](int no) {
        Account a = sampleAccount(QString(), QString::number(no), QStringLiteral("debtor"), QStringLiteral("51"));
        // Without an id the account is a new one to the store, which has to give it an id itself.
        a.id.reset();
        a.name = QStringLiteral("Office %1").arg(no);
        return a;
    };
    const StockMovement counted{.itemUnit = QStringLiteral("tea"), .type = QStringLiteral("IN"), .quantity = 5,
                                .reference = QStringLiteral("Count"), .user = QStringLiteral("u1")};
    // The expected refusal names the missing right, so a write that checks the wrong right fails
    // here although it does refuse.
    const auto role = [](const char* key) { return Refusals{{RefusalCode::MissingRole, {QString::fromLatin1(key)}}}; };
    // The helpers return outcomes of different types. This brings them all down to their refusals,
    // where an empty list means that the write was accepted.
    const auto done = [](const auto& outcome) { return outcome.refusals(); };
    struct Case {
        const char* name;
        QStringList right;  // what the writer must hold
        // Takes the user as a parameter, so that the refused and the accepted run are the same
        // write and differ only in who asks.
        std::function<Refusals(const User&)> write;
        Refusals refusedWithout;
    };
    // The table and the fee are stored by the shop owner before the loop, to give the cases that
    // change or delete something a record to work on.
    const RestaurantTable corner = *service().restaurantTableHelper->createRestaurantTable(
        shopOwner(), RestaurantTable{.name = QStringLiteral("Corner")});
    const FeeDefinition service10 = *service().feeDefinitionHelper->saveFee(
        shopOwner(), FeeDefinition{.name = QStringLiteral("Service"), .calcMode = QStringLiteral("percentOfNet"),
                                   .percent = 10, .accountId = QStringLiteral("acc-421")});
    // What the settings could not be made to store without a user: a 90 % discount for
    // everybody, cost accounting switched, no tax; a 50 % discount on every invoice.
    Device giveaway = *service().deviceHelper->getDevice();
    giveaway.globalDiscountPerc = 90;
    // Flipped rather than set, so it differs from the stored value whichever that is. If the check
    // were missing, the write would alter the row and the digest with it.
    giveaway.costAccountingEnabled = !giveaway.costAccountingEnabled;
    giveaway.taxPerc = 0;
    const FeeDefinition halfOff{.name = QStringLiteral("Half off"), .calcMode = QStringLiteral("percentOfNet"),
                                .percent = 50, .isDiscount = true, .autoApply = true,
                                .accountId = QStringLiteral("acc-421")};
    // Counted up on each call, refused ones included, so no accepted write clashes with an earlier
    // name, token or number. The new table is T1 when refused and T2 when stored; the renaming
    // case shares the counter and goes on with Corner 3 and Corner 4.
    int table = 0, terminal = 0, entry = 513;
    // The cases share one database and run in this order. A deletion can use the same record in
    // both runs because the refused one must leave it in place.
    const Case cases[] = {
        {"a voucher", {QStringLiteral("bonds")},
         [&](const User& u) { return done(service().bondHelper->createBond(u, voucher())); }, role("bonds")},
        {"an account of the chart", {QStringLiteral("bonds")},
         [&](const User& u) { return done(service().accountHelper->createAccount(u, account(++entry))); },
         role("bonds")},
        {"an account deleted", {QStringLiteral("bonds")},
         [&](const User& u) { return done(service().accountHelper->deleteAccount(u, idle)); }, role("bonds")},
        {"stock moved by hand", {QStringLiteral("inventoryManage")},
         [&](const User& u) { return done(service().stockLedger().moveStock(u, counted, 12)); }, role("inventoryManage")},
        {"a restaurant table", {QStringLiteral("posManage")},
         [&](const User& u) {
             return done(service().restaurantTableHelper->createRestaurantTable(
                 u, RestaurantTable{.name = QStringLiteral("T%1").arg(++table)}));
         },
         role("posManage")},
        {"a terminal accepted at once", {QStringLiteral("settingsManage")},
         [&](const User& u) {
             return done(service().posTerminalHelper->createTerminal(
                 u, PosTerminal{.nickname = QStringLiteral("Till"), .token = QStringLiteral("digest-%1").arg(++terminal)}));
         },
         role("settingsManage")},
        {"cost accounting switched on", {QStringLiteral("settingsManage")},
         [&](const User& u) { return done(service().deviceHelper->setCostAccounting(u, true)); }, role("settingsManage")},
        {"the shop-wide discount", {QStringLiteral("settingsManage")},
         [&](const User& u) {
             return done(service().deviceHelper->saveGlobalDiscount(u, 7.5, {}, *service().categoryHelper));
         },
         role("settingsManage")},
        {"the shop record", {QStringLiteral("settingsManage")},
         [&](const User& u) { return done(service().deviceHelper->updateDevice(u, giveaway)); }, role("settingsManage")},
        {"a fee", {QStringLiteral("settingsManage")},
         [&](const User& u) { return done(service().feeDefinitionHelper->saveFee(u, halfOff)); }, role("settingsManage")},
        {"a fee deleted", {QStringLiteral("settingsManage")},
         [&](const User& u) { return done(service().feeDefinitionHelper->deleteFee(u, *service10.id)); },
         role("settingsManage")},
        {"a restaurant table changed", {QStringLiteral("posManage")},
         [&](const User& u) {
             RestaurantTable renamed = corner;
             renamed.name = QStringLiteral("Corner %1").arg(++table);
             return done(service().restaurantTableHelper->updateRestaurantTable(u, renamed));
         },
         role("posManage")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken afresh for each case, since the accepted writes of the cases before it have
        // changed the tables.
        const auto before = digestTables(db());
        EXPECT_EQ(c.write(cashier), c.refusedWithout);
        // A refusal alone would not be enough: the digest also catches a write that stores
        // something first and checks the right afterwards.
        EXPECT_EQ(digestTables(db()), before);
        // This user holds the one right of the case and no other, so a write that asked for a
        // second right as well would be refused here.
        EXPECT_EQ(c.write(actingUser(QStringLiteral("u-r"), QStringLiteral("Rights"), c.right)), Refusals{});
    }
}

}  // namespace
}  // namespace korval::test
