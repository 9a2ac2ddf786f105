#pragma once
// Outcome and the refusal codes are values below every layer now.
#include "korval_shared/utils/outcome.h"
