// A shop that never stops trading: posts sales, returns, purchases and vouchers on the
// database file it is given until it is killed. The crash test kills it at random
// moments and checks what the file holds after each kill. It writes "posting" to its
// standard output once the file is open and the loop begins. Its shop (device, chart,
// items "tea" with units "tea-piece" and "tea-box", "coffee" with "coffee-piece", the
// customer account "cust") is set up by the test.
//
//   posting_crash_worker <database file> <random seed>
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/models/sell_item_list.h"
#include "korval_shared/models/user.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace korval;

namespace {

SellItem saleLine(bool box, bool coffee, double qty, bool discounted)
{
    const QString item = coffee ? QStringLiteral("coffee") : QStringLiteral("tea");
    const double price = box ? 120 : 10;
    return SellItem{.item = item,
                    .name = item,
                    .unit = item + (box ? QStringLiteral("-box") : QStringLiteral("-piece")),
                    .unitName = box ? QStringLiteral("Box") : QStringLiteral("Piece"),
                    .qty = qty,
                    .price = price,
                    .tax = price * 0.15,
                    .discount = discounted ? price / 10 : 0};
}

// A refused purchase or voucher leaves that turn without a write; say so, so that a
// run which posts nothing does not pass unseen.
template <typename T>
void noteRefusal(const Outcome<T>& outcome, const char* what)
{
    if (!outcome) std::fprintf(stderr, "%s refused: code %d\n", what, static_cast<int>(outcome.refusal().code));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fputs("usage: posting_crash_worker <database file> <random seed>\n", stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("KORVAL_CLOUD_URL")) qputenv("KORVAL_CLOUD_URL", "off");
    std::mt19937 random(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    auto service = DatabaseService::openAt(QString::fromLocal8Bit(argv[1]));
    const User cashier{.id = QStringLiteral("u1"), .name = QStringLiteral("Amal"),
                       .roles = {QStringLiteral("sell"), QStringLiteral("sellIntoMinus")}};
    // The test may wait for this before it picks its moment.
    std::fputs("posting\n", stdout);
    std::fflush(stdout);
    std::vector<QString> sales;
    const User clerk{.id = QStringLiteral("u1"), .name = QStringLiteral("Amal"), .roles = {QStringLiteral("sales")}};
    for (;;) {
        switch (pick(6)) {
        case 0:
        case 1: {
            Sell sale{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal")};
            const int lines = 1 + pick(3);
            for (int i = 0; i < lines; ++i) sale.items.push_back(saleLine(pick(4) == 0, pick(2) == 0, 1 + pick(3), pick(3) == 0));
            const double total = SellItemList::totalInvoice(sale.items);
            sale.total = total;
            sale.discount = SellItemList::totalDiscTaxInclusive(sale.items);
            switch (pick(3)) {
            case 0: sale.type = QStringLiteral("Cash"), sale.cash = total; break;
            case 1: sale.type = QStringLiteral("Dual"), sale.cash = total / 2, sale.ePayment = total - total / 2; break;
            default: sale.type = QStringLiteral("Delayed"), sale.customer = QStringLiteral("cust"); break;
            }
            if (const auto stored = service->salesHelper->createSale(cashier, sale)) sales.push_back(*stored->id);
            break;
        }
        case 2: {
            if (sales.empty()) break;
            const QString saleId = sales[static_cast<std::size_t>(pick(static_cast<int>(sales.size())))];
            const auto sale = service->salesHelper->findSale(saleId);
            if (!sale || sale->items.empty()) break;
            if (pick(2) == 0) {
                // A sale returned already is refused; the loop goes on.
                (void)service->salesHelper->processReturn(clerk, saleId, {}, QStringLiteral("crash test"),
                                                          ReturnKind::WholeDocument);
            } else {
                SellItem line = sale->items.front();
                line.sourceLineId = line.id;
                line.id.reset();
                line.qty = 1;
                (void)service->salesHelper->processReturn(clerk, saleId, {line}, QStringLiteral("crash test"),
                                                          ReturnKind::Lines);
            }
            break;
        }
        case 3:
        case 4: {
            Buy buy{.supplierName = QStringLiteral("Supplier"), .user = QStringLiteral("u1"),
                    .userName = QStringLiteral("Amal"), .type = pick(2) == 0 ? QStringLiteral("Cash") : QStringLiteral("Dual"),
                    .createdAt = DateTime::now()};
            const int lines = 1 + pick(2);
            for (int i = 0; i < lines; ++i) {
                const bool coffee = pick(2) == 0;
                const QString item = coffee ? QStringLiteral("coffee") : QStringLiteral("tea");
                buy.items.push_back(BuyItem{.item = item, .name = item, .unit = item + QStringLiteral("-piece"),
                                            .unitName = QStringLiteral("Piece"), .qty = double(5 + pick(20)), .price = 6});
                buy.total += buy.items.back().qty * 6;
            }
            buy.cash = buy.type == QLatin1String("Dual") ? buy.total / 2 : buy.total;
            buy.ePayment = buy.type == QLatin1String("Dual") ? buy.total - buy.cash : 0;
            noteRefusal(service->purchaseHelper->createPurchase(User{.id = QStringLiteral("u1"), .roles = {QStringLiteral("buy")}}, buy),
                        "purchase");
            break;
        }
        default: {
            noteRefusal(service->bondHelper->createBond(User{.id = QStringLiteral("u1"), .name = QStringLiteral("Amal"),
                                                             .roles = {QStringLiteral("bonds")}},
                                           Bond{.serialNo = service->counters().getCurrentBondNo(),
                                                 .fromAccount = QStringLiteral("acc-12101"),
                                                 .fromName = QStringLiteral("Cash"),
                                                 .toAccount = QStringLiteral("acc-541"),
                                                 .toName = QStringLiteral("Purchases"),
                                                 .type = QStringLiteral("payment"),
                                                 .price = double(1 + pick(50)),
                                                 .createdAt = DateTime::now()}),
                        "voucher");
            break;
        }
        }
    }
}
