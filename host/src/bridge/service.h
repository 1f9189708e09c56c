#pragma once

#include <string_view>

#include "bridge/request.h"

namespace qm {

// A host service: answers the commands "plugin:<name>|<command>".
// Throws CommandError for a command it cannot carry out.
class Service {
 public:
  Service() = default;
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  Service(Service&&) = delete;
  Service& operator=(Service&&) = delete;
  virtual ~Service() = default;

  [[nodiscard]] virtual std::string_view name() const = 0;
  virtual Reply call(const Invocation& call) = 0;
};

}  // namespace qm
