/*
 * Puts documents into a test shop through the service's own sales, bond and purchase helpers, so
 * the statements under test read entries posted as the program posts them. Only the tea item and
 * the equity accounts are written straight to the database. The tea must be added before a sale or
 * a purchase, and the equity accounts before a voucher that names them. Document methods take
 * account numbers or amounts, build the document as one fixed user, and report a refusal as a test
 * failure with its English text.
 */
#pragma once
// Postings for the statement tests, through the real posting paths: the worked cash sale
// (2 × 10.00, VAT 1.50 and 1.00 off a unit), vouchers on given days, a cash purchase
// and its partial return, and the equity accounts the standard chart lacks.
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/models/buy_cart.h"
#include "korval_shared/utils/line_money.h"

#include <gtest/gtest.h>

namespace korval::test {

// Holds only a reference to the service, which must outlive it; all state lives in the shop's
// database and ledger.
class StatementPostings {
public:
    explicit StatementPostings(DatabaseService& service) : m_service(service) {}

    // Passed as the acting user to each helper. The documents below repeat its id and name as
    // literals, so change them together.
    const User keeper{.id = QStringLiteral("u1"), .name = QStringLiteral("Amal"),
                      .roles = {QStringLiteral("sell"), QStringLiteral("sales"), QStringLiteral("buy"), QStringLiteral("purchases"), QStringLiteral("bonds")}};

    // An unknown number gives an empty string rather than a failure, so a mistyped account
    // surfaces only later, in the document that uses it.
    QString idOf(const QString& accountNo) const
    {
        const auto a = m_service.ledger().accountByNo(accountNo);
        return a && a->id ? *a->id : QString();
    }

    // Tea in pieces, plenty in stock.
    void addTea()
    {
        m_service.database().executeScript(
            QStringLiteral("INSERT INTO items (id, name, unit, qty, lowStockThreshold, qtyReminderEnabled)"
                           "  VALUES ('tea', 'شاي', 'tea-piece', 100000, 0, 0);"
                           "INSERT INTO item_units (id, item, name, qty) VALUES ('tea-piece', 'tea', 'Piece', 1);"));
    }

    // 12101 D 20.70, 423 D 2.00, 421 C 20.00, 216 C 2.70.
    std::optional<Sell> sellTwoTeas()
    {
        Sell sale{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Cash")};
        sale.items.push_back(SellItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"),
                                      .unit = QStringLiteral("tea-piece"), .unitName = QStringLiteral("Piece"), .qty = 2,
                                      .price = 10, .tax = 1.5, .discount = 1});
        // Goods 20.00 less 2 × 1.00 discount leave 18.00; with 2.70 VAT the total is 20.70, all of
        // it paid in cash.
        const SaleMoney money = saleMoney(sale.items, sale.fees);
        sale.total = money.total();
        sale.discount = money.discount();
        // 15 % of the discounted 18.00, not 2 × 1.50 = 3.00: the unit's tax above is on the price
        // before discount.
        sale.tax = 2.70;
        sale.cash = sale.total;
        const auto sold = m_service.salesHelper->createSale(keeper, sale);
        // EXPECT, because a fatal assertion cannot be used in a function that returns a value; the
        // caller checks the empty optional.
        EXPECT_TRUE(sold) << refusalText(sold.refusal(), RefusalTexts::english()).toStdString();
        return sold ? std::optional<Sell>(*sold) : std::nullopt;
    }

    // Money from one account to another (credited, debited) on a day at noon.
    void voucher(const char* fromNo, const char* toNo, double price, const QDate& day)
    {
        // Noon keeps the posting well inside its day, clear of the midnights that bound a range.
        // The day must be valid, as the result is dereferenced unchecked.
        const Bond bond{.serialNo = m_service.counters().getCurrentBondNo(),
                        .fromAccount = idOf(QString::fromLatin1(fromNo)),
                        .fromName = QString::fromLatin1(fromNo),
                        .toAccount = idOf(QString::fromLatin1(toNo)),
                        .toName = QString::fromLatin1(toNo),
                        .user = QStringLiteral("u1"),
                        .userName = QStringLiteral("Amal"),
                        .type = QStringLiteral("manual"),
                        .price = price,
                        .createdAt = *DateTime::local(day.year(), day.month(), day.day(), 12)};
        const auto made = m_service.bondHelper->createBond(keeper, bond);
        // Leaves only this method on failure; the calling test runs on.
        ASSERT_TRUE(made) << refusalText(made.refusal(), RefusalTexts::english()).toStdString();
    }

    // A cash purchase of `qty` pieces at `inclusive` each (VAT 15 % inside), then
    // `back` of them returned.
    void buyAndReturn(double qty, double inclusive, double back)
    {
        BuyCart cart;
        // 115.00 splits into 100.00 and 15.00 of VAT.
        const BuyItem::PriceSplit split = BuyItem::splitTaxInclusive(inclusive, 15);
        cart.items.push_back(BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"),
                                     .unit = QStringLiteral("tea-piece"), .unitName = QStringLiteral("Piece"), .qty = qty,
                                     .price = split.price, .tax = split.tax});
        const Outcome<Buy> bought = m_service.purchaseHelper->createPurchase(
            keeper, cart.toPurchase(PaymentKind::Cash, QStringLiteral("u1"), QStringLiteral("Amal")));
        ASSERT_TRUE(bought) << refusalText(bought.refusal(), RefusalTexts::english()).toStdString();
        if (back <= 0) return;
        // A copy of the line as the purchase came back, with only the quantity changed, so price
        // and tax match what was bought.
        BuyItem line = bought->items[0];
        line.qty = back;
        const auto returned = m_service.purchaseHelper->processReturn(keeper, *bought->id, {line},
                                                                      QStringLiteral("damaged"), ReturnKind::Lines);
        ASSERT_TRUE(returned) << refusalText(returned.refusal(), RefusalTexts::english()).toStdString();
    }

    // "3" equity and "31" capital, creditor, as the cloud would send them.
    void addEquity()
    {
        // An empty parent marks the top account: "3" becomes general and primary with no parentNo,
        // while "31" hangs under it and can take vouchers.
        for (const auto& [no, name, parent] : {std::tuple{"3", "حقوق الملكية", ""}, std::tuple{"31", "رأس المال", "3"}}) {
            Account a{.id = QStringLiteral("acc-") + QString::fromLatin1(no), .name = QString::fromUtf8(name),
                      .accountNo = QString::fromLatin1(no), .isGeneral = *parent == 0, .isPrimary = *parent == 0,
                      .type = QStringLiteral("creditor"), .subType = QStringLiteral("capital")};
            if (*parent) a.parentNo = QString::fromLatin1(parent);
            m_service.database().insert(QStringLiteral("accounts"), a.toMap());
        }
        // The rows went in behind the ledger's cached accounts; without a reload idOf would not
        // find "31".
        m_service.ledger().reloadAccounts();
    }

private:
    DatabaseService& m_service;
};

}  // namespace korval::test
