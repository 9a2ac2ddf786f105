#include "korval_pos/services/helpers/sales/sales_helper.h"

#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/models/sell_item_list.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/value_readers.h"

#include <QHash>

#include <cmath>

namespace korval {

namespace {

const QString kSales = QStringLiteral("sales");
const QString kLines = QStringLiteral("sales_items");

// The sale's cards: the English text in an English view, the Arabic one in any other
// view, the fallback before the first view exists.
QString pick(const QString& english, const QString& arabic, const QString& fallback)
{
    switch (ActiveLanguage::current()) {
    case UiLanguage::NoView:
        return fallback;
    case UiLanguage::English:
        return english;
    default:
        return arabic;
    }
}

QString salesTitle() { return pick(QStringLiteral("Sales"), QStringLiteral("مبيعات"), QStringLiteral("Sales")); }

// A stored quantity read as a decimal number, whether the column holds a number or its
// text; anything else (NULL, words) is refused before anything is written.
double decimalOf(const Json& value, const char* what)
{
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        if (const auto parsed = Read::parseReal(qs(value.get<std::string>()).trimmed())) return *parsed;
    }
    throw SalesHelper::Refused(std::string("Invalid number for ") + what + ": " + value.dump());
}

bool worthPosting(double amount) { return amount > 0 && amount >= 0.005; }

// Within a cent: the checkout may round the sum of the lines' discounts.
constexpr double kDiscountTolerance = 0.01;

}  // namespace

SalesHelper::SalesHelper(SqliteDatabase& database, DatabaseService& service) : DataAccessHelper(database, &service) {}

// --- reads ---------------------------------------------------------------------------

std::optional<Sell> SalesHelper::findSale(const QString& id) const
{
    const auto row = selectById(kSales, id);
    if (!row) return std::nullopt;
    std::vector<Sell> sales{Sell::fromMap(*row)};
    attachLines(sales, kLines, QStringLiteral("invoiceId"), &Sell::items, &SellItem::fromMap);
    return std::move(sales.front());
}

std::vector<Sell> SalesHelper::findSales(const Filter& filter, const Page& page) const
{
    std::vector<Sell> sales = toRecords<Sell>(selectRows(kSales, filter, page));
    attachLines(sales, kLines, QStringLiteral("invoiceId"), &Sell::items, &SellItem::fromMap);
    return sales;
}

long long SalesHelper::countSales(const Filter& filter) const { return countRows(kSales, filter); }

std::optional<QString> SalesHelper::primaryUnitId(const QString& itemId) const
{
    const auto row = database().queryOne(QStringLiteral("SELECT unit FROM items WHERE id = ?"), {jText(itemId)});
    if (!row) return std::nullopt;
    const Json& unit = (*row)["unit"];
    if (!unit.is_string() || unit.get<std::string>().empty()) return std::nullopt;
    return qs(unit.get<std::string>());
}

double SalesHelper::unitConversionFactor(const QString& unitId) const
{
    const auto row = database().queryOne(QStringLiteral("SELECT qty FROM item_units WHERE id = ?"), {jText(unitId)});
    if (!row) return 1;
    const double factor = decimalOf((*row)["qty"], "a unit factor");
    // A factor of 0 or below would move no stock and price the movement at infinity.
    if (!(factor > 0)) throw Refused("Invalid conversion factor of unit " + unitId.toStdString());
    return factor;
}

double SalesHelper::lineFactor(const SellItem& line, const std::optional<QString>& primaryUnit) const
{
    if (primaryUnit && line.unit == *primaryUnit) return 1;
    return unitConversionFactor(line.unit);
}

std::optional<Account> SalesHelper::accountById(const QString& id) const
{
    return service().accountHelper->cachedAccountById(id);
}

std::optional<Account> SalesHelper::accountByNo(const QString& accountNo) const
{
    return service().accountHelper->cachedAccountByNo(accountNo);
}

// --- checks --------------------------------------------------------------------------

std::vector<MessageData> SalesHelper::validateSale(const Sell& sale) const
{
    std::vector<MessageData> alerts;
    const QString title = salesTitle();
    if (sale.items.empty())
        alerts.push_back({title, pick(QStringLiteral("Sale must have at least one item"),
                                      QStringLiteral("يجب أن تحتوي عملية البيع على عنصر واحد على الأقل"),
                                      QStringLiteral("At least one item is required"))});
    if (sale.total < 0)
        alerts.push_back({title, pick(QStringLiteral("Sale total cannot be negative"),
                                      QStringLiteral("إجمالي عملية البيع لا يمكن أن يكون سالبًا"),
                                      QStringLiteral("Negative sales amount"))});
    if (sale.cash < 0 || sale.ePayment < 0)
        alerts.push_back({title, pick(QStringLiteral("Payment amounts cannot be negative"),
                                      QStringLiteral("مبالغ الدفع لا يمكن أن تكون سالبة"),
                                      QStringLiteral("Negative payment amount"))});
    // The sale's discount is its lines' discounts with their tax, as the checkout sums
    // them; anything else would be posted twice or not at all.
    if (std::abs(sale.discount - SellItemList::totalDiscTaxInclusive(sale.items)) >= kDiscountTolerance)
        alerts.push_back({title, pick(QStringLiteral("Sale discount does not match its lines"),
                                      QStringLiteral("خصم عملية البيع لا يطابق خصومات أصنافها"),
                                      QStringLiteral("Sale discount does not match its lines"))});

    if (sale.customer && sale.type == QLatin1String("Delayed")) {
        const auto account = accountById(*sale.customer);
        if (account && account->creditLimit > 0) {
            // What the customer owes after this sale: the balance plus the part of this
            // sale left on account.
            const double onAccount = sale.total - sale.cash - sale.ePayment;
            if (account->balance + onAccount > account->creditLimit) {
                const QString balance = DoubleActions::formatCurrency(std::abs(account->balance));
                const QString limit = DoubleActions::formatCurrency(account->creditLimit);
                const QString total = DoubleActions::formatCurrency(sale.total);
                const QString english = QStringLiteral("Customer \"%1\" has reached their credit limit.\n"
                                                       "Current balance: %2\nCredit limit: %3\nNew sale total: %4")
                                            .arg(account->name, balance, limit, total);
                const QString arabic = QStringLiteral("العميل \"%1\" قد وصل إلى حد الائتمان.\n"
                                                      "الرصيد الحالي: %2\nحد الائتمان: %3\nإجمالي الفاتورة الجديدة: %4")
                                           .arg(account->name, balance, limit, total);
                alerts.push_back({pick(QStringLiteral("Customer credit limit exceeded"),
                                       QStringLiteral("تجاوز حد الائتمان للعميل"), QStringLiteral("Credit Limit Exceeded")),
                                  pick(english, arabic, QStringLiteral("Customer has reached their credit limit"))});
            }
        }
    }

    for (const SellItem& line : sale.items) {
        const QString name = line.displayName();
        if (line.qty <= 0)
            alerts.push_back({title, pick(name + QStringLiteral(" quantity must be greater than zero"),
                                          QStringLiteral("يجب أن تكون كمية ") + name + QStringLiteral(" أكبر من الصفر"),
                                          QStringLiteral("Invalid quantity for ") + name)});
        if (line.price <= 0)
            alerts.push_back({title, pick(name + QStringLiteral(" price cannot be negative"),
                                          QStringLiteral("سعر ") + name + QStringLiteral(" لا يمكن أن يكون سالبًا"),
                                          QStringLiteral("Invalid price for ") + name)});
    }
    return alerts;
}

QStringList SalesHelper::checkStockAvailability(const std::vector<SellItem>& lines) const
{
    // Lines of one item are summed (in primary units) before the comparison, so that two
    // lines cannot each pass against the whole stock.
    struct Need {
        const SellItem* first = nullptr;
        double firstFactor = 1;
        double stock = 0;
        double need = 0;
    };
    std::vector<QString> order;
    QHash<QString, Need> needs;
    for (const SellItem& line : lines) {
        // The primary unit and the stock in one read.
        const auto row =
            database().queryOne(QStringLiteral("SELECT unit, qty FROM items WHERE id = ?"), {jText(line.item)});
        if (!row) continue;
        const Json& unit = (*row)["unit"];
        if (!unit.is_string() || unit.get_ref<const std::string&>().empty()) continue;
        const double factor = lineFactor(line, qs(unit.get<std::string>()));
        auto it = needs.find(line.item);
        if (it == needs.end()) {
            it = needs.insert(line.item, Need{&line, factor, decimalOf((*row)["qty"], "the stock of an item"), 0});
            order.push_back(line.item);
        }
        it->need += line.qty * factor;
    }

    const auto& user = service().user;
    const bool mayGoNegative = user && user->roles.contains(QStringLiteral("sellIntoMinus"));
    QStringList messages;
    for (const QString& itemId : order) {
        const Need& n = needs[itemId];
        if (n.need <= n.stock || mayGoNegative) continue;
        const SellItem& line = *n.first;
        messages.append(QStringLiteral("Insufficient stock for ") + line.name + QStringLiteral(".\nAvailable: ") +
                        fixedDecimals(n.stock / n.firstFactor, 2) + QLatin1Char(' ') + line.unitName +
                        QStringLiteral("\nRequired: ") + fixedDecimals(n.need / n.firstFactor, 2) +
                        QLatin1Char(' ') + line.unitName);
    }
    return messages;
}

// --- posting -------------------------------------------------------------------------

void SalesHelper::moveLineStock(const SellItem& line, const QString& type, double factor, const QString& reference,
                                const QString& notes, const QString& user, const DateTime& createdAt)
{
    const auto moved = service().stockMovementHelper->moveStock(StockMovement{.itemUnit = line.item,
                                                                              .type = type,
                                                                              .quantity = line.qty,
                                                                              .priceAtTransaction = line.price / factor,
                                                                              .reference = reference,
                                                                              .notes = notes,
                                                                              .user = user,
                                                                              .createdAt = createdAt},
                                                                factor);
    if (!moved) throw Refused("The stock movement of " + line.name.toStdString() + " was refused");
}

void SalesHelper::postEntry(JournalEntry entry, SqliteDatabase::Transaction& transaction)
{
    entry.id = BsonId::generate();
    service().journalEntryHelper->createJournalEntryInTxn(entry, transaction);
    service().journalEntryHelper->applyJournalEntryPostCommit(entry);
}

std::optional<Sell> SalesHelper::createSale(const Sell& sale)
{
    const QString title = salesTitle();
    const std::vector<MessageData> alerts = validateSale(sale);
    if (!alerts.empty()) {
        for (const MessageData& alert : alerts) service().showAlert(alert, true);
        return std::nullopt;
    }
    const QStringList shortages = checkStockAvailability(sale.items);
    if (!shortages.isEmpty()) {
        for (const QString& text : shortages) service().showAlert({title, text}, true);
        return std::nullopt;
    }

    try {
        SqliteDatabase::Transaction tx(database());
        Json row = sale.toMap();
        const QString id = rowId(row);
        const QString number = service().getCurrentSellNo();
        row["invoiceNo"] = ss(number);
        stampWrite(row);
        database().insert(kSales, row);
        service().increaseSell();

        for (const SellFee& fee : sale.fees) database().insert(QStringLiteral("sell_fees"), fee.toMap(id));

        const QString reference = QStringLiteral("Sale ") + number;
        const QString notesHead =
            QStringLiteral("Sale to ") +
            (sale.customerName && !sale.customerName->isEmpty() ? *sale.customerName : QStringLiteral("Walk-in customer"));
        for (const SellItem& line : sale.items) {
            // Lines taken over from an open table order still carry the order's line ids;
            // the sale's lines are rows of their own.
            SellItem row = line;
            if (row.id && existsValue(kLines, QStringLiteral("id"), jText(*row.id))) row.id.reset();
            database().insert(kLines, row.toMap(id));
            const auto primary = primaryUnitId(line.item);
            if (!primary) continue;
            moveLineStock(line, QStringLiteral("OUT"), lineFactor(line, primary), reference,
                          notesHead + QStringLiteral(" (") + line.unitName + QLatin1Char(')'), sale.user, sale.createdAt);
        }

        std::optional<Sell> stored = findSale(id);
        if (!stored) return std::nullopt;
        postEntry(buildSaleJournalEntry(*stored, sale.fees), tx);
        if (DatabaseListener* l = listener()) DatabaseListener::fire(l->onSaleCreated, *stored);
        tx.commit();
        return stored;
    } catch (const JournalEntryRefused& e) {
        reportBusinessLogicError(QString::fromUtf8(e.what()));
    } catch (const Refused& e) {
        reportBusinessLogicError(QString::fromUtf8(e.what()));
    }
    return std::nullopt;  // rolled back whole
}

JournalEntry SalesHelper::buildSaleJournalEntry(const Sell& sale, const std::vector<SellFee>& fees) const
{
    const auto revenue = accountByNo(QString::fromLatin1(FixedAccountNo::salesRevenue));
    if (!revenue) throw Refused("Account 421 is missing from the chart of accounts");
    const auto discountAccount = accountByNo(QString::fromLatin1(FixedAccountNo::cartDiscount));
    const auto cash = accountByNo(QString::fromLatin1(FixedAccountNo::cash));
    const auto ePayment = accountByNo(QString::fromLatin1(FixedAccountNo::ePayment));
    const auto vat = accountByNo(QString::fromLatin1(FixedAccountNo::vat));

    const double totalInvoice = SellItemList::totalInvoice(sale.items);
    const double totalTax = SellItemList::totalTax(sale.items);
    // The sale's discount is its lines' discounts (checked against them before posting):
    // revenue is credited before them and they are debited, before tax, to the discount
    // account once; the tax they took off never reaches the VAT account.
    double lineDiscounts = 0;
    for (const SellItem& line : sale.items) lineDiscounts += line.discount * line.qty;

    std::vector<JournalEntryLine> lines;
    if (cash && worthPosting(sale.cash)) lines.push_back(entryLineFor(*cash, sale.cash, true, QStringLiteral("Cash")));
    if (ePayment && worthPosting(sale.ePayment))
        lines.push_back(entryLineFor(*ePayment, sale.ePayment, true, QStringLiteral("E-Payment")));
    const double receivable = sale.total - sale.cash - sale.ePayment;
    if (receivable > 0.005) {
        std::optional<Account> customer = sale.customer ? accountById(*sale.customer) : std::nullopt;
        if (!customer) customer = accountByNo(QString::fromLatin1(FixedAccountNo::customers));
        if (customer) lines.push_back(entryLineFor(*customer, receivable, true, QStringLiteral("AR")));
    }
    if (discountAccount && worthPosting(lineDiscounts))
        lines.push_back(entryLineFor(*discountAccount, lineDiscounts, true, QStringLiteral("Cart discount")));

    const auto feeLines = [&](bool discounts, bool debit) {
        for (const SellFee& fee : fees) {
            if (fee.isDiscount != discounts) continue;
            const auto account = accountById(fee.accountId);
            if (account && fee.amount >= 0.005) lines.push_back(entryLineFor(*account, fee.amount, debit, fee.name));
            if (vat && worthPosting(fee.tax))
                lines.push_back(entryLineFor(*vat, fee.tax, debit, fee.name + QStringLiteral(" VAT")));
        }
    };
    feeLines(true, true);

    const double itemsRevenue = totalInvoice - totalTax + lineDiscounts;
    if (itemsRevenue >= 0.005) lines.push_back(entryLineFor(*revenue, itemsRevenue, false, QStringLiteral("Items revenue")));
    if (vat && totalTax >= 0.005) lines.push_back(entryLineFor(*vat, totalTax, false, QStringLiteral("Items VAT")));
    feeLines(false, false);

    JournalEntry entry;
    entry.serialNo = service().getCurrentJournalEntryNo();
    entry.createdAt = sale.createdAt;
    entry.date = sale.createdAt;
    entry.type = QStringLiteral("sale");
    entry.sourceType = QStringLiteral("Sell");
    entry.sourceId = sale.id;
    entry.user = sale.user;
    entry.userName = sale.userName;
    entry.note = QStringLiteral("Sale ") + sale.invoiceNo;
    entry.lines = std::move(lines);
    entry.syncStatus = 0;
    return entry;
}

}  // namespace korval
