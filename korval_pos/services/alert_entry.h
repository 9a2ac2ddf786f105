#pragma once
// Alerts are values below every layer now.
#include "korval_shared/models/alert_entry.h"
