#pragma once
// The chart of accounts (table "accounts") and the employees built from it. Customers,
// suppliers and employees are accounts too. Keeps the ledger's cached accounts in step
// with the table; the cache changes only after the write has committed.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/employee.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/list_query.h"

#include <optional>
#include <vector>

namespace korval {

class Ledger;

// Accounts that posting rules and screens find by number in the accounts cache.
namespace FixedAccountNo {
inline constexpr char cash[] = "12101";           // main treasury
inline constexpr char ePayment[] = "12102";
inline constexpr char customers[] = "125";        // parent of every customer
inline constexpr char suppliers[] = "211";        // parent of every supplier
inline constexpr char vat[] = "216";
inline constexpr char salesRevenue[] = "421";
inline constexpr char salesReturns[] = "422";
inline constexpr char cartDiscount[] = "423";
inline constexpr char purchaseReturns[] = "521";
inline constexpr char purchases[] = "541";
inline constexpr char employees[] = "511";        // parent of every employee's own account
inline constexpr char pettyExpenses[] = "518";    // parent of each employee's petty-expenses account
inline constexpr char advances[] = "12801";       // parent of each employee's advances account
}  // namespace FixedAccountNo

class AccountHelper : public DataAccessHelper {
public:
    AccountHelper(SqliteDatabase& database, DatabaseListener* listener, Ledger& ledger);

    // Never fails: a database error is logged ("Error finding accounts: ...") and gives
    // an empty list.
    std::vector<Account> findAccounts(const Filter& filter = {}, const Page& page = {}) const;
    int countAccounts(const Filter& filter = {}) const;
    std::optional<Account> findAccount(const QString& id) const;
    // The number a new child of the parent takes, free among every stored number
    // (archived accounts included). Under customers ("125") and suppliers ("211"): the
    // parent's number, "0", then the count of its children plus one, moved on past
    // numbers in use (12501 ... 12509, 125010). Under any other parent: the first free
    // suffix of three digits (518001, 518002, ...; four from the thousandth on).
    QString nextChildAccountNo(const QString& parentNo) const;

    // Stores the account ("syncStatus" 0, "lastModified" now, its name trimmed) and
    // returns it as re-read, announced as created. Refused, nothing stored: MissingRole
    // unless the acting user holds "bonds" or the role of the account's list (by number,
    // as updateAccount); AccountMissing (the number) when its parent is not stored,
    // AccountUnderItself when it is its own parent; AccountHasPostings when its parent is a leaf with postings; the
    // value rules' reasons (name, credit limit, balance). A used account number or id
    // throws the database's constraint error and stores nothing. After the commit the
    // whole cache is reloaded.
    Outcome<Account> createAccount(const User& actor, const Account& account);
    // A new account under `parent`, numbered (nextChildAccountNo) and stored in one
    // transaction: the name, phone, credit limit, tax number and address come from
    // `details`; type and sub-type from the parent; no balance. The parent decides the
    // role the acting user needs: "customers" under "125", "suppliers" under "211",
    // "bonds" anywhere else. Refused, nothing stored: MissingRole; RecordMissing when the
    // parent is not stored; AccountNumberTaken when the number is used meanwhile; the
    // value rules' reasons.
    Outcome<Account> createChildAccount(const User& actor, const Account& parent, const Account& details);
    // Rewrites the row selected by the account's id, all but "balance" (moved only by
    // postings) and "archived" (archiveAccount), and returns it as re-read, announced
    // as updated; refused as createAccount, RecordMissing when no row has that id.
    // After the commit the cached account with that id (if any) becomes the re-read
    // one. Refused, nothing written, MissingRole unless the acting user holds "bonds"
    // or the role of both the stored account and the account as given (by number:
    // "customers" under "125", "suppliers" under "211"). A new parent is refused as
    // createAccount's, AccountUnderItself also when it lies below the account. A move
    // takes the account's stored balance off its old ancestors and onto the new ones, and
    // a renumbered group's sub-accounts follow it, in the same transaction.
    Outcome<Account> updateAccount(const User& actor, const Account& account);
    // Removes the account for good, queued for upload as a deletion. Rows removed. Refused
    // (reported as a validation error, nothing changed): MissingRole unless the acting
    // user holds "bonds" or the role of the account's list; while the stored account has
    // a balance, child accounts, journal lines or vouchers, each reason as its code:
    // RecordMissing, AccountHasBalance, AccountHasChildren or AccountInUse (journal lines
    // or vouchers), each with the account's name.
    Outcome<int> deleteAccount(const User& actor, const Account& account);
    // The account's own postings decide whether it may become a group: AccountHasPostings
    // (its name) for a stored account with journal lines or vouchers naming it, or a
    // leaf with a balance; none for a heading, an account without postings of its own
    // (a group's balance is its sub-accounts') or one that is not stored.
    std::optional<Refusal> refusedAsGroup(const QString& accountNo) const;
    // Sets "archived"; not queued for upload. After the commit the cached account shows
    // it and the "accounts" UI topic is notified. Rows changed. Refused, nothing
    // changed: MissingRole as updateAccount; RecordMissing for an unknown id.
    Outcome<int> archiveAccount(const User& actor, const QString& id);

    // Never fails: 0 on a database error.
    int countEmployees(const Filter& filter = {}) const;
    // One page of 12 accounts matching the filter (the employees list passes
    // "parentNo = ?" with "511"), each with its advances ("12801") and petty-expenses
    // ("518") accounts found among the first 10 accounts related to it; a later match
    // wins. Never fails: a database error is logged ("Error finding employees: ...")
    // and gives an empty list.
    std::vector<Employee> findEmployees(const Filter& filter, int offset,
                                        const std::optional<SqlText>& orderBy = std::nullopt) const;
    // Writes the employee's three accounts in one transaction: each one with an id is
    // updated, each one without is created (numbered under its parent when it carries
    // no number); the two related accounts get relatedTo =
    // the stored own account's id. All or nothing: the first account's refusal (and
    // nothing stored) when one is refused or an update finds no row; MissingRole as
    // updateAccount for any of the three; database errors throw.
    Outcome<Employee> saveEmployee(const User& actor, const Employee& employee);

    // One page of the accounts directly under `parentNo` (the customers and suppliers
    // lists): the text is found inside the number or the name, or as the whole phone or
    // tax number; the amount sorts go by balance. A database error throws.
    ListPage<Account> listChildAccounts(const QString& parentNo, const ListQuery& query) const;
    // One page of the employees (the accounts under "511") with their related accounts:
    // the text is found inside the name or the ID card number; the amount sorts go by
    // salary. Only for an acting user holding "bonds" (MissingRole otherwise). A
    // database error throws.
    Outcome<ListPage<Employee>> listEmployees(const User& actor, const ListQuery& query) const;

    // Cloud changes, queued for nothing. An existing account takes the cloud's fields
    // but keeps its own balance and archived flag, a new one starts at a balance of 0
    // (balances are this till's own postings); the cache is reloaded after. A move
    // re-posts the balance and a renumbered group's sub-accounts follow it, as
    // updateAccount's; an account whose new parent is itself, below it, or a leaf with
    // postings, and a leaf with postings made a heading, are left out (logged, the
    // sync log too).
    void applyServerUpsert(const Json& document);
    // Removes the row and its cached entry.
    void applyServerDelete(const QString& id);

    static constexpr int kEmployeesPerPage = 12;
    static constexpr int kRelatedAccountsRead = 10;

private:
    // The acting user's refusal for changing `account`, judged by the stored row too.
    std::optional<Refusal> refusedChange(const User& actor, const Account& account) const;
    Outcome<Account> rewriteAccount(const Account& account);
    // Why the account may not stand under its parent (none without one): itself or below
    // itself, a leaf with postings of its own, or (when `parentMissingRefused`) no account.
    std::optional<Refusal> refusedParent(const Account& account, bool parentMissingRefused) const;
    bool hasOwnPostings(const Account& stored) const;
    // After `stored` was rewritten as `moved`, in the caller's transaction: its balance
    // re-posted from the old ancestors to the new, a renumbered group's children moved.
    void moveUnderNewParent(const Account& stored, const Account& moved, bool fromCloud);
    int markArchived(const QString& id);
    Outcome<Account> writeAccount(const Account& account);
    // The store's insert behind createAccount, for callers inside a checked write.
    Outcome<Account> insertAccount(const Account& account);
    // Seeding the manufacturing accounts (under inventory "124", which may have postings
    // of its own) and adding one to the chart are steps of writes that checked their
    // actor already.
    friend class ChartWriter;
    friend class ManufacturingHelper;
    // The deletion both deleteAccount forms share: the first reason it may not go, or the
    // rows removed.
    Outcome<int> removeAccount(const Account& account);
    std::vector<Employee> readEmployees(const Filter& filter, const Page& page) const;
    void reloadAfterCommit();

    Ledger& m_ledger;
};

}  // namespace korval
