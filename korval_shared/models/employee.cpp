#include "korval_shared/models/employee.h"
