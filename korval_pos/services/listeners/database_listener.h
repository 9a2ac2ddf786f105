#pragma once
// The one road from a data-access write to whoever reacts to it: slots per kind of
// change, the reporting of refused writes and the table-named UI notifications. Each
// slot takes several subscribers (the upload queue, the LAN server, the screens); they
// run in the order they subscribed.
// Data-access objects call a slot right after their write and re-read, inside the
// write's transaction, so whatever a slot writes to the database (the upload queue)
// commits or rolls back with the write. In-memory effects belong after the commit
// (SqliteDatabase::afterCommit).
#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace korval {

struct Account;
struct User;
struct Item;
struct ItemUnit;
struct Category;
struct Sell;
struct Buy;
struct Session;
struct Device;
struct FinancialPeriod;
struct StockMovement;
struct Unit;
struct Bond;
struct JournalEntry;
struct RestaurantTable;

// A change slot with any number of subscribers. Assigning a handler replaces them all;
// subscribe adds one.
template <class... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    Signal& operator=(Handler handler)
    {
        m_handlers.clear();
        subscribe(std::move(handler));
        return *this;
    }
    void subscribe(Handler handler)
    {
        if (handler) m_handlers.push_back(std::move(handler));
    }
    explicit operator bool() const { return !m_handlers.empty(); }
    void operator()(Args... args) const
    {
        for (const Handler& handler : m_handlers) handler(args...);
    }

private:
    std::vector<Handler> m_handlers;
};

template <class T>
using Slot = Signal<const T&>;

class DatabaseListener {
public:
    Slot<Account> onAccountUpdated;
    Slot<Account> onAccountCreated;
    Slot<User> onUserUpdated;
    Slot<User> onUserCreated;
    Slot<Item> onItemUpdated;
    Slot<Item> onItemCreated;
    Slot<Category> onCategoryUpdated;
    Slot<Category> onCategoryCreated;
    Slot<Sell> onSaleCreated;
    Slot<Buy> onPurchaseCreated;
    Slot<Session> onSessionUpdated;
    Slot<Device> onDeviceUpdated;
    Slot<FinancialPeriod> onFinancialPeriodUpdated;
    Slot<FinancialPeriod> onFinancialPeriodCreated;
    Slot<StockMovement> onStockMovementCreated;
    Slot<Unit> onUnitUpdated;
    Slot<QString> onItemDeleted;      // the item's id
    Slot<QString> onCategoryDeleted;  // the category's id
    Slot<Session> onSessionCreated;
    Slot<Bond> onBondCreated;
    Slot<JournalEntry> onJournalEntryCreated;
    Slot<JournalEntry> onJournalEntryUpdated;
    Slot<Unit> onUnitCreated;
    Slot<RestaurantTable> onRestaurantTableCreated;
    Slot<RestaurantTable> onRestaurantTableUpdated;
    Slot<QString> onRestaurantTableDeleted;  // the table's id, before its row goes
    Signal<const Item&, double /*quantity*/> onStockChanged;
    Slot<ItemUnit> onScalePriceChanged;

    // Topic (a table name) -> callbacks run by notifyUIUpdate, in order.
    std::map<QString, std::vector<std::function<void()>>> uiCallbacks;

    // Calls the slot when it is set.
    template <class T>
    static void fire(const Slot<T>& slot, const T& value)
    {
        if (slot) slot(value);
    }

    // "Validation Error - <table>[<id>]: <message>"; nothing else.
    void notifyValidationError(const QString& table, const QString& recordId, const QString& message) const;
    // "Business Logic Error: <message>"; nothing else.
    void notifyBusinessLogicError(const QString& message) const;
    // onStockChanged, then onItemUpdated, each when set.
    void notifyStockChanged(const Item& item, double quantity) const;
    void notifyScalePriceChanged(const ItemUnit& unit) const;
    // Runs the topic's callbacks; one that fails is logged and the next still runs.
    void notifyUIUpdate(const QString& topic) const;
};

}  // namespace korval
