#pragma once
// A shop with a signed-in user who may sell and correct sales, sales made through the
// data layer, and what the correction dialogs leave in the database.
#include "../../providers/sell_shop_fixture.h"

#include "korval_pos/main_window.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <cmath>
#include <tuple>

namespace korval::test {

class SaleCorrectionsFixture : public SellShopFixture {
protected:
    void SetUp() override
    {
        SellShopFixture::SetUp();
        startWindow();
        signIn({QStringLiteral("sell"), QStringLiteral("sales"), QStringLiteral("sellEdit")});
    }
    void signIn(const QStringList& roles)
    {
        static int n = 0;
        const QString name = QStringLiteral("clerk%1").arg(++n);
        app().setUser(addUser(name, name, QStringLiteral("pass-1234"), roles));
    }
    SalesHelper& sales() { return *service().salesHelper; }
    // A cash sale of the lines, stored by the data layer, `daysAgo` days back.
    Sell sell(const std::vector<SellItem>& lines, int daysAgo = 0)
    {
        Sell sale{.user = idText(app().user()->id), .userName = app().user()->name, .type = QStringLiteral("Cash"),
                  .items = lines};
        sale.total = SalesHelper::calculateTotalWithTax(lines);
        sale.cash = sale.total;
        sale.tax = SalesHelper::calculateTotalTax(lines);
        if (daysAgo) sale.createdAt = DateTime::fromQDateTime(QDateTime::currentDateTime().addDays(-daysAgo));
        const User seller{.id = QStringLiteral("seller"), .name = QStringLiteral("Amal"), .roles = {QStringLiteral("sell")}};
        const Outcome<Sell> stored = sales().createSale(seller, sale);
        EXPECT_TRUE(stored);
        return stored ? *stored : Sell{};
    }
    // A line at a unit price before tax, its tax 15 % per unit.
    static SellItem priced(const QString& unitId, double qty, double price)
    {
        SellItem l = line(unitId, qty);
        l.price = price;
        l.tax = price * 0.15;
        return l;
    }
    long long count(const QString& sql) { return (*db().queryOne(sql))["n"].get<long long>(); }
    long long documents() { return count(QStringLiteral("SELECT COUNT(*) AS n FROM sales")); }
    long long movements() { return count(QStringLiteral("SELECT COUNT(*) AS n FROM stock_movements")); }
    QStringList floating(FloatingMessage::Kind kind)
    {
        QStringList texts;
        for (auto* m : window().findChildren<FloatingMessage*>())
            if (m->kind() == kind) texts << m->text();
        return texts;
    }
    // (account no, debit, credit) of the document's entry, in posting order.
    std::vector<std::tuple<QString, double, double>> entryOf(const QString& documentId)
    {
        std::vector<std::tuple<QString, double, double>> out;
        const auto entries = service().journalEntryHelper->findJournalEntries(Filter("sourceId = ?", {jText(documentId)}));
        if (entries.size() != 1) return out;
        for (const JournalEntryLine& l : service().journalEntryHelper->loadLinesFor(*entries.front().id))
            out.emplace_back(l.accountNo, std::round(l.debit * 100) / 100, std::round(l.credit * 100) / 100);
        return out;
    }
    std::vector<Sell> documentsOf(const Sell& sale, const char* type)
    {
        return sales().findSales(Filter("invoiceId = ? AND type = ?", {jText(*sale.id), jText(QString::fromLatin1(type))}));
    }
};

}  // namespace korval::test
