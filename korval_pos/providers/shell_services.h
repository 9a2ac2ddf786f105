#pragma once
// What the shell hands the route factories: the data-access objects, sync, the alert
// centre and the print queue. A route builds its screen from these and gives each widget the part it
// uses; a page reaches no other service.
#include "korval_pos/services/stores.h"

#include <memory>

namespace korval {

class AlertCenter;
class DatabaseService;
class PrintService;
class SyncService;

struct ShellServices {
    Stores stores;
    SyncService& sync;
    // Start-up makes the centre once the database is open, and tests may put their own:
    // read it when a page is built; empty until there is one.
    const std::shared_ptr<AlertCenter>& alerts;
    // Every document printed, after its write; its failures are shown by the window.
    PrintService& printing;
};

// The services of an open database service, printing through `printing`.
ShellServices shellServicesOf(DatabaseService& database, PrintService& printing);

}  // namespace korval
