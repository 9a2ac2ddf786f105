#pragma once
// What the shell hands the route factories: the data-access objects, sync and the
// alert centre. A route builds its screen from these and gives each widget the part it
// uses; a page reaches no other service.
#include "korval_pos/services/stores.h"

#include <memory>

namespace korval {

class AlertCenter;
class DatabaseService;
class SyncService;

struct ShellServices {
    Stores stores;
    SyncService& sync;
    // Start-up makes the centre once the database is open, and tests may put their own:
    // read it when a page is built; empty until there is one.
    const std::shared_ptr<AlertCenter>& alerts;
};

// The services of an open database service.
ShellServices shellServicesOf(DatabaseService& database);

}  // namespace korval
