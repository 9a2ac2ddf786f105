#pragma once
// The JSON type by name, for headers that only pass it around; whoever reads or builds
// one includes json.h.
#include <nlohmann/json_fwd.hpp>

namespace korval {

using Json = nlohmann::ordered_json;

}  // namespace korval
