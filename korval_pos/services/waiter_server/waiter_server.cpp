#include "korval_pos/services/waiter_server/waiter_server.h"

#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/lan/lan_request_once.h"
#include "korval_pos/services/lan/lan_reader.h"
#include "korval_pos/services/lan/pos_router.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/models/payment_kind.h"
#include "korval_shared/utils/json.h"
#include "korval_shared/utils/line_money.h"
#include "korval_shared/utils/sale_settlement.h"

#include <QByteArrayView>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <variant>

namespace korval {

namespace {

LanReply waiterJson(const Json& value) { return LanReply::json(QByteArray::fromStdString(dumpJson(value))); }

double waiterCents(double value) { return std::round(value * 100) / 100; }

// A stored line (per unit, before tax) in the wire's terms: the unit price with its tax,
// and the tax and discount of the whole line.
Json waiterLineWire(const SellItem& line)
{
    const SellItem::UnitAmounts unit = line.unitAmounts();
    Json out = Json::object();
    out["_id"] = ss(line.id.value_or(QString()));
    out["item"] = ss(line.item);
    out["category"] = ss(line.category);
    out["name"] = ss(line.name);
    out["nameEn"] = jText(line.nameEn);
    out["qty"] = line.qty;
    out["price"] = waiterCents(line.priceWithTax());
    out["tax"] = waiterCents(unit.tax * line.qty);
    out["discount"] = waiterCents(unit.discountWithTax * line.qty);
    out["unit"] = ss(line.unit);
    out["unitName"] = ss(line.unitName);
    out["unitNameEn"] = jText(line.unitNameEn);
    Json extras = Json::array();
    for (const QString& extra : line.extras) extras.push_back(ss(extra));
    out["extras"] = extras;
    return out;
}

// Whether the text is well-formed UTF-8 with nothing JSON escapes: then it goes onto
// the wire as it is, between quotes.
bool waiterPlainText(std::string_view text)
{
    const bool escapes = std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || c == '"' || c == '\\';
    });
    return !escapes && QByteArrayView(text.data(), qsizetype(text.size())).isValidUtf8();
}

// The menu's JSON written straight into its text, byte for byte as dumpJson writes the
// same values: a menu of thousands of items was mostly the building of its JSON tree.
class WaiterMenuText {
public:
    explicit WaiterMenuText(std::size_t items) { m_out.reserve(items * 400 + 2); }

    void items(const std::vector<MenuItem>& items)
    {
        m_out += '[';
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) m_out += ',';
            item(items[i]);
        }
        m_out += ']';
    }
    std::string& text() { return m_out; }

private:
    void item(const MenuItem& item)
    {
        field("{\"_id\":", item.id);
        field(",\"name\":", item.name);
        field(",\"nameEn\":", item.nameEn);
        field(",\"image\":", item.image);
        field(",\"type\":", item.type);
        field(",\"unit\":", item.unit);
        field(",\"category\":", item.category);
        field(",\"categoryName\":", item.categoryName);
        field(",\"taxPerc\":", item.taxPerc);
        field(",\"price\":", item.price);
        field(",\"qty\":", item.qty);
        m_out += ",\"units\":[";
        for (std::size_t i = 0; i < item.units.size(); ++i) {
            const MenuUnit& unit = item.units[i];
            field(i ? ",{\"_id\":" : "{\"_id\":", unit.id);
            field(",\"name\":", unit.name);
            field(",\"nameEn\":", unit.nameEn);
            field(",\"serialNo\":", unit.serialNo);
            field(",\"qty\":", unit.qty);
            field(",\"price\":", unit.price);
            m_out += '}';
        }
        m_out += "]}";
    }
    template <class Value>
    void field(std::string_view head, const Value& value)
    {
        m_out.append(head);
        put(value);
    }
    void put(const std::string& value)
    {
        if (!waiterPlainText(value)) {
            // Escapes and broken bytes as the JSON library writes them.
            m_out += dumpJson(Json(value));
            return;
        }
        m_out += '"';
        m_out += value;
        m_out += '"';
    }
    void put(const std::optional<std::string>& value)
    {
        if (value) put(*value);
        else m_out += "null";
    }
    void put(double value)
    {
        if (!std::isfinite(value)) {
            m_out += "null";
            return;
        }
        char buffer[64];
        m_out.append(buffer, nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value));
    }
    void put(const std::optional<double>& value)
    {
        if (value) put(*value);
        else m_out += "null";
    }

    std::string m_out;
};

// A wire line as the waiter sent it: what it names, not what it prices.
struct WaiterWireLine {
    QString item;
    QString unit;
    double qty = 0;
    double discount = 0;  // the whole line's, tax included
    QStringList extras;
};

std::optional<WaiterWireLine> waiterReadLine(const Json& value)
{
    if (!value.is_object()) return std::nullopt;
    const auto text = [&](const char* key) -> QString {
        const auto found = value.find(key);
        return found != value.end() && found->is_string() ? qs(found->get<std::string>()) : QString();
    };
    const auto number = [&](const char* key) -> std::optional<double> {
        const auto found = value.find(key);
        if (found == value.end() || found->is_null()) return 0.0;
        if (!found->is_number()) return std::nullopt;
        const double n = found->get<double>();
        return std::isfinite(n) ? std::optional<double>(n) : std::nullopt;
    };
    WaiterWireLine line;
    line.item = text("item").isEmpty() ? text("itemId") : text("item");
    line.unit = text("unit");
    const auto qty = number("qty");
    const auto discount = number("discount");
    if (!qty || !discount) return std::nullopt;
    line.qty = *qty;
    line.discount = *discount;
    if (const auto extras = value.find("extras"); extras != value.end() && extras->is_array())
        for (const Json& extra : *extras) {
            if (!extra.is_string()) return std::nullopt;
            line.extras << qs(extra.get<std::string>());
        }
    return line;
}

// Lines merge when they are the same item in the same unit with the same add-ons.
bool waiterSameLine(const SellItem& a, const SellItem& b)
{
    // Each new line is held against every line of the order: the lists are sorted only
    // for the lines that could merge.
    if (a.item != b.item || a.unit != b.unit || a.extras.size() != b.extras.size()) return false;
    if (a.extras.size() < 2) return a.extras == b.extras;
    QStringList x = a.extras, y = b.extras;
    x.sort();
    y.sort();
    return x == y;
}

}  // namespace

static LanReply waiterCategories(const CategoryHelper& categories);

WaiterServer::WaiterServer(DatabaseService& database, PosRouter& access, std::function<std::optional<Device>()> device)
    : m_database(database), m_access(access), m_device(std::move(device))
{
}

std::optional<LanReply> WaiterServer::handle(const LanRequest& request, QString& routeName)
{
    if (request.path == QLatin1String("/ws") && (request.method == "GET" || request.method == "HEAD")) {
        routeName = QStringLiteral("ws");
        if (!request.webSocketUpgrade)
            return LanReply::text(404, QStringLiteral("Only WebSocket connections are supported."));
        // An upgrade opens only for an approved device; 101 lets the frame accept it.
        auto checked = m_access.authorise(request, false, false);
        if (auto* refusal = std::get_if<LanReply>(&checked)) return *refusal;
        // The device's: it holds only a few, and loses them all when revoked.
        return LanReply{.status = 101, .webSocketOwner = std::get<PosRouter::Caller>(checked).terminal.id.value_or(QString())};
    }
    static const LanRoute kRoutes[] = {
        {"/config", false, "config", false},       {"/users", false, "users", false},
        {"/login", true, "login", false},          {"/tables", false, "tables", true},
        {"/categories", false, "categories", true}, {"/items", false, "items", true},
        {"/adds-items", false, "adds-items", true}, {"/items", true, "postItems", true},
        {"/invoice", true, "postInvoice", true},
    };
    const LanRoute* route = findLanRoute(kRoutes, request, request.path);
    if (!route) return std::nullopt;
    routeName = QString::fromLatin1(route->name);

    auto checked = m_access.authorise(request, false, route->needsSession);
    if (auto* refusal = std::get_if<LanReply>(&checked)) return *refusal;
    const PosRouter::Caller& caller = std::get<PosRouter::Caller>(checked);

    if (routeName == QLatin1String("login"))
        return m_access.signIn(request, caller.terminal, [](const PosRouter::SignedIn& done) {
            Json out = Json::object();
            out["_id"] = jText(done.user.id);
            out["name"] = ss(done.user.name);
            out["username"] = ss(done.user.username);
            out["sessionToken"] = ss(done.sessionToken);
            out["expiresAt"] = ss(done.expiresAt.toIso());
            return waiterJson(out);
        });
    if (routeName == QLatin1String("postItems") || routeName == QLatin1String("postInvoice")) {
        // Every write is the signed-in waiter's own.
        const auto waiter = m_database.userHelper->findUser(caller.session->userId);
        if (!waiter) return LanReply::text(401, QStringLiteral("invalid user session"));
        const bool items = routeName == QLatin1String("postItems");
        return LanRequestOnce(m_database.database(), m_lastReplySweep).run(*caller.terminal.id, request, m_access.clock(), [&] {
            return items ? postItems(request, *waiter) : postInvoice(request, *waiter);
        });
    }
    if (routeName == QLatin1String("config")) return getConfig();
    if (routeName == QLatin1String("users")) return getUsers();
    if (routeName == QLatin1String("tables")) return getTables();
    if (routeName == QLatin1String("categories")) return getCategories();
    return getItems(request, routeName == QLatin1String("adds-items"));
}

LanReply WaiterServer::getConfig() const
{
    return waiterJson(PosRouter::shopConfig(m_device ? m_device() : std::nullopt));
}

LanReply WaiterServer::getUsers() const
{
    Json out = Json::array();
    for (const User& user : m_database.userHelper->findUsers(Filter::all()))
        out.push_back(Json{{"_id", jText(user.id)}, {"name", ss(user.name)}, {"username", ss(user.username)}});
    return waiterJson(out);
}

LanReply WaiterServer::getTables() const
{
    Json out = Json::array();
    for (const RestaurantTable& table : m_database.restaurantTableHelper->findRestaurantTables()) {
        const auto open = table.id ? m_database.salesHelper->findOpenSaleForTable(*table.id) : std::nullopt;
        Json lines = Json::array();
        if (open)
            for (const SellItem& line : open->items) lines.push_back(waiterLineWire(line));
        Json row = Json::object();
        row["_id"] = jText(table.id);
        row["name"] = ss(table.name);
        row["nameEn"] = jText(table.nameEn);
        row["reorderIndex"] = table.reorderIndex;
        row["items"] = lines;
        row["openSaleId"] = open ? jText(open->id) : Json(nullptr);
        out.push_back(row);
    }
    return waiterJson(out);
}

LanReply WaiterServer::getCategories() const
{
    if (reader)
        return LanReply{.offThread = [reading = reader] {
            return reading->read([](LanReader::Helpers& on) { return waiterCategories(on.categories); });
        }};
    return waiterCategories(*m_database.categoryHelper);
}

static LanReply waiterCategories(const CategoryHelper& categories)
{
    Json out = Json::array();
    for (const Category& category : categories.findCategories(Filter::all())) {
        if (category.type != QLatin1String("sellOnly") && category.type != QLatin1String("sellAndPurchase")) continue;
        out.push_back(Json{{"_id", jText(category.id)},
                           {"name", ss(category.name)},
                           {"nameEn", jText(category.nameEn)},
                           {"image", jText(category.image)},
                           {"type", ss(category.type)}});
    }
    return waiterJson(out);
}

LanReply WaiterServer::getItems(const LanRequest& request, bool addOnsOnly) const
{
    const bool byCategory = !addOnsOnly && request.query.hasQueryItem(QStringLiteral("category"));
    const QString category = request.query.queryItemValue(QStringLiteral("category"), QUrl::FullyDecoded);
    // Only the rows asked for, not the whole catalogue per request. An empty category
    // asks for the items that have none.
    using Scope = ItemHelper::MenuScope;
    const Scope scope = addOnsOnly ? Scope::AddOns : byCategory ? Scope::Category : Scope::All;
    const auto menu = [scope, category](SqliteDatabase& database) {
        std::vector<MenuItem> found = ItemHelper::menuItems(database, scope, category);
        WaiterMenuText out(found.size());
        out.items(found);
        return LanReply::json(QByteArray::fromStdString(out.text()));
    };
    if (!reader) return menu(m_database.database());
    // Read on the reader connection, beside the UI thread: a menu of thousands of items
    // held the primary's screen for as long as it took.
    return LanReply{.offThread = [reading = reader, menu] {
        return reading->read([&](LanReader::Helpers& on) { return menu(on.database); });
    }};
}

LanReply WaiterServer::postItems(const LanRequest& request, const User& waiter)
{
    const QString tableId = request.query.queryItemValue(QStringLiteral("table"), QUrl::FullyDecoded);
    if (tableId.isEmpty()) return LanReply::text(400, QStringLiteral("table query param required"));
    const auto body = parseJson(request.body.toStdString());
    if (!body || !body->is_array()) return LanReply::text(400, QStringLiteral("body must be a JSON array"));
    if (body->size() > static_cast<std::size_t>(kMaxLines)) return LanReply::text(413, QStringLiteral("request too large"));
    const auto table = m_database.restaurantTableHelper->findRestaurantTable(tableId);
    if (!table || !table->active) return LanReply::text(404, QStringLiteral("table not found"));

    // The shop's tax rate is read only for an item without its own.
    std::optional<std::optional<Device>> device;
    const bool mayDiscount = waiter.roles.contains(QStringLiteral("sellEdit"));
    std::vector<SellItem> added;
    for (const Json& value : *body) {
        const auto wire = waiterReadLine(value);
        if (!wire) return LanReply::text(400, QStringLiteral("invalid order line"));
        // Whole thousandths in (0, 10000]: what a scale or a keypad can send. A quantity
        // that rounds to nothing is none.
        const double qty = std::round(wire->qty * 1000) / 1000;
        if (!(qty > 0) || wire->qty > kMaxQty || std::abs(wire->qty * 1000 - std::round(wire->qty * 1000)) > 1e-6)
            return LanReply::text(422, QStringLiteral("invalid quantity"));
        const auto unit = m_database.itemHelper->findSaleUnit(wire->item, wire->unit);
        if (!unit) return LanReply::text(422, QStringLiteral("unknown item or unit"));

        // Price and tax come from the stored unit, never from the wire.
        SellItem line{.item = unit->item, .category = unit->category, .name = unit->name, .nameEn = unit->nameEn,
                      .unit = unit->unit, .unitName = unit->unitName, .unitNameEn = unit->unitNameEn,
                      .qty = qty};
        if (!(unit->taxPerc > 0) && !device) device = m_device ? m_device() : std::nullopt;
        line.itemTaxPerc = unit->taxPerc > 0 ? unit->taxPerc : (*device ? (*device)->taxPerc : 0.0);
        line.setPriceWithTax(unit->price);
        for (auto extra = wire->extras.crbegin(); extra != wire->extras.crend(); ++extra) {
            const auto addOn = m_database.itemHelper->findItemById(*extra);
            if (!addOn || addOn->type != QLatin1String("add") || addOn->units.empty())
                return LanReply::text(422, QStringLiteral("unknown item or unit"));
            line.addExtra(*extra, addOn->units.front().price);
        }
        if (wire->discount != 0) {
            const double perUnit = wire->discount / line.qty;
            if (!mayDiscount || perUnit < 0 || perUnit > line.maxDiscountWithTax(unit->minSellPrice) + 1e-9)
                return LanReply::text(422, QStringLiteral("discount not allowed"));
            line.setDiscountWithTax(perUnit);
        }
        added.push_back(line);
    }

    // The lines as read go back to the save, in the same transaction: it compares
    // against them instead of reading them again.
    std::shared_ptr<const SalesHelper::OpenOrderRead> asRead;
    auto order = m_database.salesHelper->findOpenSaleForTable(tableId, &asRead);
    if (!order) order = Sell{.type = QStringLiteral("cash"), .tableId = table->id, .tableName = table->name,
                             .status = QStringLiteral("open")};
    for (const SellItem& line : added) {
        auto same = std::find_if(order->items.begin(), order->items.end(),
                                 [&](const SellItem& kept) { return waiterSameLine(kept, line); });
        if (same == order->items.end()) {
            order->items.push_back(line);
            continue;
        }
        // Quantities and discounts add: the merged line's discount per unit is the
        // average of both, so the two lines' discounts are kept in full. The limit holds
        // for the line as merged, not only for each part sent.
        const double merged = std::round((same->qty + line.qty) * 1000) / 1000;
        if (merged > kMaxQty) return LanReply::text(422, QStringLiteral("invalid quantity"));
        const double discount = same->discount * same->qty + line.discount * line.qty;
        same->qty = merged;
        same->discount = discount / same->qty;
    }
    // The figures SalesHelper's calculateTotal* give, from one pass over the lines.
    const LineMoney money = linesMoney(order->items);
    order->tax = money.tax;
    order->discount = money.discountWithTax();
    order->total = money.total();
    const auto saved = m_database.salesHelper->saveOpenOrder(waiter, *order, asRead.get());
    if (!saved) {
        if (saved.refusal().code == RefusalCode::MissingRole) return LanReply::text(403, QStringLiteral("not allowed"));
        return LanReply::text(422, QStringLiteral("order refused"));
    }
    Json out = Json::object();
    out["tableId"] = ss(tableId);
    out["openSaleId"] = jText(saved->id);
    out["itemsCount"] = static_cast<int>(saved->items.size());
    return waiterJson(out);
}

LanReply WaiterServer::postInvoice(const LanRequest& request, const User& waiter)
{
    const QString tableId = request.query.queryItemValue(QStringLiteral("table"), QUrl::FullyDecoded);
    if (tableId.isEmpty()) return LanReply::text(400, QStringLiteral("table query param required"));
    const auto body = request.body.trimmed().isEmpty() ? std::optional<Json>(Json::object())
                                                       : parseJson(request.body.toStdString());
    if (!body || !body->is_object()) return LanReply::text(400, QStringLiteral("body must be a JSON object"));
    // Absent, the default; anything but a text (a number, null, a list) is no choice at
    // all and is refused with the texts that are not one of the choices.
    const auto text = [&](const char* key, const char* fallback) {
        const auto found = body->find(key);
        if (found == body->end()) return QString::fromLatin1(fallback);
        return found->is_string() ? qs(found->get<std::string>()) : QString();
    };
    const QString type = text("type", "cash");
    if (type != QLatin1String("cash") && type != QLatin1String("ePayment"))
        return LanReply::text(400, QStringLiteral("invalid payment type"));
    const QString orderType = text("orderType", "dineIn");
    if (orderType != QLatin1String("dineIn") && orderType != QLatin1String("parcel") && orderType != QLatin1String("delivery"))
        return LanReply::text(400, QStringLiteral("invalid order type"));
    const auto order = m_database.salesHelper->findOpenSaleForTable(tableId);
    if (!order) return LanReply::text(404, QStringLiteral("no open sale for this table"));

    // The order as it stands becomes the sale, in the same transaction that takes the
    // order away: its lines, prices and figures are what was saved with it.
    Sell sale = *order;
    sale.id.reset();
    sale.invoiceNo = QString();
    sale.status = Sell{}.status;
    sale.createdAt = DateTime::now();
    sale.lastModified = sale.createdAt;
    for (SellItem& line : sale.items) {
        line.id.reset();
        line.invoiceId = QString();
    }
    for (SellFee& fee : sale.fees) fee.id.reset();
    sale.user = waiter.id.value_or(QString());
    sale.userName = waiter.name;
    sale.waiter = waiter.id;
    sale.waiterName = waiter.name;
    sale.orderType = orderType;
    settleSale(sale, type == QLatin1String("cash") ? PaymentKind::Cash : PaymentKind::EPayment);
    // A waiter's bill is paid whole when it is made, in cash or electronically: what was
    // paid is its total, as a till's sale paid at once says.
    if (!sale.paid) sale.paid = sale.total;
    const auto stored = m_database.salesHelper->createSale(waiter, sale, order->id);
    if (!stored) {
        if (stored.refusal().code == RefusalCode::MissingRole) return LanReply::text(403, QStringLiteral("not allowed"));
        Refusal refusal = stored.refusal();
        // The stock check names the line as the shop's own screen does; the waiter app
        // reads the reason in English, so the item and its unit go by their English names.
        if (refusal.code == RefusalCode::InsufficientStock && refusal.args.size() >= 4)
            for (const SellItem& line : sale.items)
                if (line.name == refusal.args[0] && line.unitName == refusal.args[3]) {
                    if (line.nameEn && !line.nameEn->isEmpty()) refusal.args[0] = *line.nameEn;
                    if (line.unitNameEn && !line.unitNameEn->isEmpty()) refusal.args[3] = *line.unitNameEn;
                    break;
                }
        QString reason = describeRefusal ? describeRefusal(refusal) : QString();
        if (reason.isEmpty()) reason = QStringLiteral("refusal %1").arg(static_cast<int>(stored.refusal().code));
        return LanReply::text(422, QStringLiteral("sale refused: ") + reason);
    }
    Json out = Json::object();
    out["_id"] = jText(stored->id);
    out["invoiceNo"] = ss(stored->invoiceNo);
    out["total"] = stored->total;
    return waiterJson(out);
}

}  // namespace korval
