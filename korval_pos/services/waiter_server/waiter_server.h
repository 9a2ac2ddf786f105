#pragma once
// The waiter API of the primary, at "/": waiter apps link and are approved like
// terminals, send their device token on every call, and sign in for a session that every
// route but "/config", "/users" and "/login" needs. It serves the shop's configuration,
// users, tables with their open orders and the menu, adds waiters' lines to a table's one
// open order and turns that order into a sale, each write once per request id.
#include "korval_pos/services/lan/lan_http_server.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/models/device.h"
#include "korval_shared/utils/outcome.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace korval {

class DatabaseService;
class PosRouter;
class LanReader;
struct User;

class WaiterServer {
public:
    static constexpr int kMaxLines = 200;
    static constexpr double kMaxQty = 10000;

    WaiterServer(DatabaseService& database, PosRouter& access, std::function<std::optional<Device>()> device);

    // Why a sale was refused, in English, for the peer: the views' wording, handed in by
    // the application (the store words nothing).
    std::function<QString(const Refusal&)> describeRefusal;
    // Where the menu and the categories are read, beside the UI thread; none: on the
    // UI thread's connection.
    std::shared_ptr<LanReader> reader;

    // The answer to a request on `request.path`; none when no waiter route has it.
    // `routeName` is set before the handler runs. HEAD is taken as GET.
    std::optional<LanReply> handle(const LanRequest& request, QString& routeName);

private:
    LanReply getConfig() const;
    LanReply getUsers() const;
    LanReply getTables() const;
    LanReply getCategories() const;
    LanReply getItems(const LanRequest& request, bool addOnsOnly) const;
    LanReply postItems(const LanRequest& request, const User& waiter);
    LanReply postInvoice(const LanRequest& request, const User& waiter);

    DatabaseService& m_database;
    PosRouter& m_access;
    std::function<std::optional<Device>()> m_device;
    std::optional<DateTime> m_lastReplySweep;
};

}  // namespace korval
