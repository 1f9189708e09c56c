#pragma once

#include <stdexcept>

namespace qm {

// A command that cannot be carried out. Its text is what the page's promise is
// rejected with, so it must never contain SQL values or file contents.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace qm
