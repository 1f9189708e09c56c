#pragma once

#include "services/service.h"

namespace qm {

// "plugin:fs|…": reads and writes files at paths the permission check has
// already resolved inside the Documents folder.
class FileService final : public Service {
 public:
  [[nodiscard]] std::string_view name() const override { return "fs"; }
  Reply call(const Invocation& call) override;
};

}  // namespace qm
