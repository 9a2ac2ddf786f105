#pragma once
// The one road from a data-access write to whoever reacts to it: one change signal for
// every record written (table, id, operation), a few slots that carry more than that
// (the device row, stock, scale prices), the reporting of refused writes and the
// table-named UI notifications. Each slot takes several subscribers; they run in the
// order they subscribed.
// Data-access objects announce right after their write and re-read, inside the write's
// transaction, so whatever a subscriber writes to the database (the upload queue)
// commits or rolls back with the write, and a write that rolls back leaves no trace of
// its announcement. In-memory effects belong after the commit (SqliteDatabase::afterCommit).
#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace korval {

struct Item;
struct ItemUnit;
struct Device;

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

// What happened to a stored record.
enum class RecordOp : unsigned char { Create = 1, Update = 2, Delete = 4 };
// "CREATE", "UPDATE" or "DELETE": the upload queue's words.
QString recordOpText(RecordOp op);

// One record of a table written: created, updated (its row rewritten, its stock moved) or
// deleted (announced after its row went).
struct RecordChange {
    QString table;
    QString id;
    RecordOp operation = RecordOp::Update;
    friend bool operator==(const RecordChange&, const RecordChange&) = default;
};

class DatabaseListener {
public:
    // Every write of a record, whatever its table: subscribers pick the tables they
    // follow (the upload queue follows the synced families).
    Signal<const RecordChange&> onRecordChanged;
    // The device row as saved; the shell's copy follows it once the write commits.
    Slot<Device> onDeviceUpdated;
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
    // onStockChanged, then the item announced as updated.
    void notifyStockChanged(const Item& item, double quantity) const;
    void notifyScalePriceChanged(const ItemUnit& unit) const;
    // Runs the topic's callbacks; one that fails is logged and the next still runs.
    void notifyUIUpdate(const QString& topic) const;
};

}  // namespace korval
