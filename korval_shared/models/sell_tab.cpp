/*
 * Keeps the lines, fees, customer and table of one cart and works out its totals and whether it
 * can be checked out. Line edits are checked first, then applied, then stamped through
 * updateLastModified(), so a refused edit moves neither the cart nor its time. Nothing is cached:
 * each total is summed again from the current lines or fees, which is why a line changed through
 * its shared pointer counts at once. The discount stays as the text entered and is parsed when its
 * amount is asked for.
 */
#include "korval_shared/models/sell_tab.h"

#include "korval_shared/l10n/shared_strings.h"
#include "korval_shared/models/sell_item_list.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/value_readers.h"

#include <stdexcept>

namespace korval {

namespace {

constexpr int kMaxNameLength = 50;

[[noreturn]] void refuse(const char* message) { throw std::invalid_argument(message); }

bool validIndex(int index, std::size_t count) { return index >= 0 && static_cast<std::size_t>(index) < count; }

}  // namespace

// A blank id is refused, while a blank name is replaced by a default. The lines are copied into
// new shared objects, so later changes to the caller's own lines do not reach the tab.
SellTab::SellTab(const QString& id, const QString& name, const std::vector<SellItem>& lines)
    : m_id(id.trimmed()), m_name(name.trimmed())
{
    if (m_id.isEmpty()) refuse("Tab ID cannot be empty");
    if (m_name.isEmpty()) m_name = QStringLiteral("Untitled Tab");
    // Measured after trimming, so outer spaces do not count. QString::size() counts UTF-16 units,
    // so a character such as an emoji can take two or more of the 50.
    if (m_name.size() > kMaxNameLength) refuse("Tab name cannot exceed 50 characters");
    m_sellItems.reserve(lines.size());
    for (const SellItem& line : lines) m_sellItems.push_back(std::make_shared<SellItem>(line));
}

void SellTab::setDiscount(const QString& text)
{
    // Setting the text it already holds is no change and must not move the time stamp.
    if (text == m_discount) return;
    m_discount = text;
    updateLastModified();
}

void SellTab::setCustomer(std::optional<Account> customer)
{
    m_customer = std::move(customer);
    updateLastModified();
}

void SellTab::setOpenSaleId(std::optional<QString> openSaleId)
{
    m_openSaleId = std::move(openSaleId);
    updateLastModified();
}

void SellTab::setSelectedTable(std::optional<RestaurantTable> table)
{
    // Only unbinding drops the open sale id here; switching straight to another table leaves it as
    // it is.
    if (!table) m_openSaleId.reset();
    m_selectedTable = std::move(table);
    updateLastModified();
}

void SellTab::setOrderType(const QString& type)
{
    m_orderType = type;
    updateLastModified();
}

void SellTab::addItem(const SellItem& line)
{
    if (line.qty <= 0) refuse("Item quantity must be positive");
    // Inserting at the front moves the other lines up by one, so an index taken before this call
    // then points to a different line.
    m_sellItems.insert(m_sellItems.begin(), std::make_shared<SellItem>(line));
    updateLastModified();
}

void SellTab::updateQuantity(int index, double qty)
{
    if (!validIndex(index, m_sellItems.size())) refuse("Invalid item index");
    if (qty <= 0) refuse("Quantity must be positive");
    // Writes into the shared line itself, so whoever got it from sellItems() sees the new
    // quantity.
    m_sellItems[static_cast<std::size_t>(index)]->qty = qty;
    updateLastModified();
}

bool SellTab::updateItem(int index, const SellItem& line)
{
    if (!validIndex(index, m_sellItems.size())) return false;
    if (line.qty <= 0) refuse("Updated item quantity must be positive");
    // Puts a new object in the slot, unlike updateQuantity(). Pointers taken from sellItems()
    // earlier keep the old line and no longer affect the cart.
    m_sellItems[static_cast<std::size_t>(index)] = std::make_shared<SellItem>(line);
    updateLastModified();
    return true;
}

bool SellTab::removeItem(int index)
{
    if (!validIndex(index, m_sellItems.size())) return false;
    m_sellItems.erase(m_sellItems.begin() + index);
    updateLastModified();
    return true;
}

void SellTab::replaceAllItems(const std::vector<SellItem>& lines)
{
    // The whole list is checked before anything is replaced, so one bad line leaves the old cart
    // in place. An empty list passes and empties the cart.
    for (const SellItem& line : lines)
        if (line.qty <= 0) refuse("All item quantities must be positive");
    std::vector<Line> replacement;
    replacement.reserve(lines.size());
    for (const SellItem& line : lines) replacement.push_back(std::make_shared<SellItem>(line));
    m_sellItems = std::move(replacement);
    updateLastModified();
}

void SellTab::clearItems()
{
    m_sellItems.clear();
    updateLastModified();
}

void SellTab::applyFee(const SellFee& fee)
{
    // Each call makes its own object, so the same fee applied twice gives two entries that can be
    // removed separately.
    m_appliedFees.push_back(std::make_shared<const SellFee>(fee));
    updateLastModified();
}

bool SellTab::removeFee(const Fee& fee)
{
    for (auto it = m_appliedFees.begin(); it != m_appliedFees.end(); ++it) {
        // Comparing shared pointers compares addresses: a newly made fee with equal contents
        // matches nothing. Returning right after the erase matters too, since erasing invalidates
        // the iterator.
        if (*it == fee) {
            m_appliedFees.erase(it);
            updateLastModified();
            return true;
        }
    }
    return false;
}

void SellTab::clearFees()
{
    // Clearing an empty fee list leaves the time stamp alone, whereas clearItems() stamps in
    // either case.
    if (m_appliedFees.empty()) return;
    m_appliedFees.clear();
    updateLastModified();
}

void SellTab::updateLastModified() { m_lastModified = DateTime::now(); }

double SellTab::totalPrice() const { return SellItemList::totalInvoice(m_sellItems); }
double SellTab::taxAmount() const { return SellItemList::totalTax(m_sellItems); }
double SellTab::netPrice() const { return SellItemList::totalNet(m_sellItems); }

// Commas and inner spaces are removed before parsing, so "1,250.50" is read as 1250.50. Text that
// cannot be parsed counts as no discount.
double SellTab::discountAmount() const
{
    const QString text = m_discount.trimmed();
    if (text.isEmpty() || text == QLatin1String("0.00")) return 0;
    QString number;
    number.reserve(text.size());
    for (const QChar c : text)
        if (c != QLatin1Char(',') && !c.isSpace()) number += c;
    return Read::parseReal(number).value_or(0.0);
}

double SellTab::feesAmount() const
{
    double total = 0;
    // The sign comes from isDiscount: a fee of 10 and a discount fee of 4 add up to 6.
    for (const Fee& fee : m_appliedFees) total += fee->isDiscount ? -fee->amount : fee->amount;
    return total;
}

double SellTab::feesTax() const
{
    double total = 0;
    for (const Fee& fee : m_appliedFees) total += fee->isDiscount ? -fee->tax : fee->tax;
    return total;
}

// Lines of 115 with a fee of 10 and fee tax of 1.5 give 126.5.
double SellTab::grandTotal() const { return totalPrice() + feesAmount() + feesTax(); }

bool SellTab::isValidForCheckout() const
{
    // The negated comparisons here and below make a NaN fail as well. A line priced 0 is accepted
    // as long as the lines together come to more than 0; fees play no part.
    if (m_sellItems.empty() || !(totalPrice() > 0)) return false;
    for (const Line& line : m_sellItems)
        if (!(line->qty > 0) || !(line->price >= 0)) return false;
    return true;
}

// An empty cart gets both messages, since its total is 0 too.
QStringList SellTab::validationErrors() const
{
    const shared::S* active = shared::S::of();
    const shared::S& texts = active ? *active : shared::S::arabic();
    QStringList errors;
    if (m_sellItems.empty()) errors.append(texts.noItemsInCart());
    if (!(totalPrice() > 0)) errors.append(texts.totalPriceMustBeGreaterThanZero());
    return errors;
}

// The fees, table, open sale id and order type are not part of this JSON, and neither is a line's
// own invoiceId, as toMap() takes that value from its argument.
Json SellTab::toJson() const
{
    Json lines = Json::array();
    for (const Line& line : m_sellItems) lines.push_back(line->toMap(QString()));

    Json m = Json::object();
    m["id"] = jText(m_id);
    m["name"] = jText(m_name);
    m["sellItems"] = std::move(lines);
    m["customer"] = m_customer ? m_customer->toMap() : Json(nullptr);
    m["discount"] = jText(m_discount);
    m["createdAt"] = jText(m_createdAt.toIso());
    m["lastModified"] = jText(m_lastModified.toIso());
    m["isActive"] = m_isActive;
    m["isLocked"] = m_isLocked;
    return m;
}

QString SellTab::toString() const
{
    // Passing the texts in one arg() call fills the markers in a single pass, so a tab name that
    // contains "%3" is not taken for a marker.
    return QStringLiteral("SellTab(id: %1, name: %2, items: %3, customer: %4, total: $%5)")
        .arg(m_id, m_name, QString::number(m_sellItems.size()),
             m_customer ? m_customer->name : QStringLiteral("None"), fixedDecimals(totalPrice(), 2));
}

}  // namespace korval
