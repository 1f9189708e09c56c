#pragma once

#include <nlohmann/json.hpp>

namespace qm {

// Ordered so that row objects keep the column order of the select list.
using Json = nlohmann::ordered_json;

}  // namespace qm
