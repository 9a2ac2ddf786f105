#pragma once
// A shop with the standard chart of accounts for the customers, suppliers and
// employees screens: a window over a real database and a bookkeeper signed in who holds
// "customers", "suppliers" and "bonds".
#include "../catalogue/catalogue_lists_fixture.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "test_fixtures/shop_owner.h"
#include "test_fixtures/standard_chart.h"

namespace korval::test {

class PeopleFixture : public CatalogueListsFixture {
protected:
    void SetUp() override
    {
        CatalogueListsFixture::SetUp();
        seedStandardChart(service());
        bookkeeper = addUser(QStringLiteral("Bookkeeper"), QStringLiteral("books"), QStringLiteral("1234"),
                             {QStringLiteral("customers"), QStringLiteral("suppliers"), QStringLiteral("bonds")});
        app().setUser(bookkeeper);
    }

    AccountHelper& accounts() { return *service().accountHelper; }
    Ledger& ledger() { return service().ledger(); }
    // An account stored under the parent with the given number, name and phone.
    Account addChild(const char* parentNo, const QString& accountNo, const QString& name,
                     const std::optional<QString>& phone = std::nullopt, const std::optional<QString>& taxNo = std::nullopt)
    {
        // Ids in the order of creation, as generated ones are.
        Account a = sampleAccount(QStringLiteral("a-%1").arg(++m_created, 5, 10, QLatin1Char('0')), accountNo,
                                  ledger().accountByNo(QLatin1String(parentNo))->type, QString::fromLatin1(parentNo));
        a.name = name;
        a.phone = phone;
        a.taxNo = taxNo;
        return *accounts().createAccount(shopOwner(), a);
    }
    // Sets a stored balance directly: what postings made it.
    void setBalance(const Account& account, double balance)
    {
        db().execute(QStringLiteral("UPDATE accounts SET balance = ? WHERE id = ?"), {balance, jText(*account.id)});
        ledger().reloadAccounts();
    }

    User bookkeeper;
    int m_created = 0;
};

}  // namespace korval::test
