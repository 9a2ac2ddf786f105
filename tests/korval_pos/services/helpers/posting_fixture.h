#pragma once
// A paired shop with the standard chart of accounts, for the posting tests: balances by
// account number, the device counters as stored, and a snapshot of every table to show
// that a failed document left the database exactly as it was.
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/catalogue/item_catalogue_writer.h"
#include "korval_pos/services/service_fixture.h"
#include "test_fixtures/shop_owner.h"
#include "test_fixtures/standard_chart.h"

#include <QStringList>

namespace korval::test {

class PostingFixture : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openServiceWithDevice();
        seedStandardChart(service());
    }

    // Tea counted in pieces and sold in boxes of twelve, 100 pieces in stock.
    void addTea()
    {
        db().executeScript(
            QStringLiteral("INSERT INTO items (id, name, unit, qty, lowStockThreshold, qtyReminderEnabled)"
                           "  VALUES ('tea', 'شاي', 'tea-piece', 100, 0, 0);"
                           "INSERT INTO item_units (id, item, name, qty) VALUES ('tea-piece', 'tea', 'Piece', 1);"
                           "INSERT INTO item_units (id, item, name, qty) VALUES ('tea-box', 'tea', 'Box', 12);"));
    }
    // Mint sold by the bunch, none in stock.
    void addMint()
    {
        db().executeScript(
            QStringLiteral("INSERT INTO items (id, name, unit, qty) VALUES ('mint', 'نعناع', 'mint-bunch', 0);"
                           "INSERT INTO item_units (id, item, name, qty) VALUES ('mint-bunch', 'mint', 'حزمة', 1);"));
    }
    // The supplier "sup-1", account 21101.
    void addSupplier()
    {
        ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(),
            sampleAccount(QStringLiteral("sup-1"), QStringLiteral("21101"), QStringLiteral("creditor"),
                          QStringLiteral("211"))));
    }

    // The item form's save, as the service built it.
    ItemCatalogueWriter& itemWriter() { return service().itemWriter(); }

    double balanceOf(const char* accountNo)
    {
        const auto row = db().queryOne(QStringLiteral("SELECT balance FROM accounts WHERE accountNo = ?"), {accountNo});
        return row ? (*row)["balance"].get<double>() : -999999;
    }
    // The cache must agree with the table once a write has committed.
    double cachedBalanceOf(const char* accountNo)
    {
        for (const Account& a : service().ledger().accounts())
            if (a.accountNo == QLatin1String(accountNo)) return a.balance;
        return -999999;
    }
    QString storedCounter(const char* column)
    {
        const QString sql = QStringLiteral("SELECT %1 AS c FROM device").arg(QLatin1String(column));
        return qs((*db().queryOne(sql))["c"].get<std::string>());
    }
    long long rowCount(const char* table)
    {
        return (*db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table))))["n"]
            .get<long long>();
    }
    // Every row of every table, as text.
    QString snapshot()
    {
        QString out;
        for (const Json& t : db().query(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                 // tables without a rowid (the search index's own) cannot be ordered by it
                 "AND sql NOT LIKE '%WITHOUT ROWID%' ORDER BY name"))) {
            const QString name = qs(t["name"].get<std::string>());
            out += name + QLatin1Char('\n');
            for (const Json& row : db().query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name)))
                out += qs(dumpJson(row)) + QLatin1Char('\n');
        }
        return out;
    }
};

// A value inside Arabic text, isolated from the words around it.
inline QString isolatedValue(const char* value)
{
    return QChar(0x2068) + QString::fromUtf8(value) + QChar(0x2069);
}

// A refusal with its wording in both languages.
struct WordedRefusal {
    Refusal refusal;
    QString english, arabic;
};

inline void expectRefusals(const Refusals& got, const std::vector<WordedRefusal>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i], want[i].refusal);
        EXPECT_EQ(refusalText(got[i], RefusalTexts::english()), want[i].english);
        EXPECT_EQ(refusalText(got[i], RefusalTexts::arabic()), want[i].arabic);
    }
}

}  // namespace korval::test
