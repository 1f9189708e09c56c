/*
 * Reads the members of a command's JSON arguments as typed values. The typed readers fetch through
 * member() and test the JSON type before converting, so a bad argument ends in a CommandError
 * rather than a JSON library exception.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json.h"

namespace qm::args {

// Argument readers that turn missing or mistyped members into a clear error.

inline const Json& member(const Json& args, std::string_view key) {
  if (!args.is_object()) throw CommandError("arguments must be a JSON object");
  const auto it = args.find(key);
  if (it == args.end()) throw CommandError("missing argument '" + std::string(key) + "'");
  return *it;
}

inline std::string string(const Json& args, std::string_view key) {
  const Json& value = member(args, key);
  if (!value.is_string()) throw CommandError("argument '" + std::string(key) + "' must be text");
  return value.get<std::string>();
}

// Absent, null and non-object arguments give nullopt, but a value of another type still throws:
// {"a": 5} read for "a" is an error.
inline std::optional<std::string> optional_string(const Json& args, std::string_view key) {
  if (!args.is_object() || !args.contains(key) || args.at(key).is_null()) return std::nullopt;
  return string(args, key);
}

inline long long integer(const Json& args, std::string_view key) {
  const Json& value = member(args, key);
  // A number written with a fraction is refused even when whole: 3 passes, 3.0 does not.
  if (!value.is_number_integer()) {
    throw CommandError("argument '" + std::string(key) + "' must be a whole number");
  }
  return value.get<long long>();
}

inline bool boolean(const Json& args, std::string_view key) {
  const Json& value = member(args, key);
  if (!value.is_boolean()) throw CommandError("argument '" + std::string(key) + "' must be true or false");
  return value.get<bool>();
}

// Returns a reference into args, so args must outlive its use.
inline const Json& array(const Json& args, std::string_view key) {
  const Json& value = member(args, key);
  if (!value.is_array()) throw CommandError("argument '" + std::string(key) + "' must be an array");
  return value;
}

}  // namespace qm::args
