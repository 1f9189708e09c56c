#pragma once

#include "bridge/service.h"
#include "platform/credentials.h"

namespace qm {

// "plugin:credentials|get|set|delete": one API key per AI provider, kept in
// the operating system's credential store and nowhere else.
class CredentialsService final : public Service {
 public:
  explicit CredentialsService(platform::CredentialStore& store) : store_(store) {}
  [[nodiscard]] std::string_view name() const override { return "credentials"; }
  std::vector<CommandEntry> commands() override;

 private:
  platform::CredentialStore& store_;
};

}  // namespace qm
