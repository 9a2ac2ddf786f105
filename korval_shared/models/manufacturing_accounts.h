#pragma once
// The accounts cost accounting keeps for itself: 1241 work in progress, 1242 finished
// goods, 547 manufacturing labour, 548 manufacturing overhead. Their stored names are
// record data, read by the cloud and by other devices, whatever the screen's language.
#include "korval_shared/models/account.h"

#include <vector>

namespace korval {

// In seeding order, each as first stored: no id, number, name, "debtor", sub-type, parent.
const std::vector<Account>& manufacturingAccountRecords();

}  // namespace korval
