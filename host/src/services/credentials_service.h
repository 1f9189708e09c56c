#pragma once

#include "platform/credentials.h"
#include "bridge/service.h"

namespace qm {

// "plugin:credentials|get|set|delete": one API key per AI provider, kept in
// the operating system's credential store and nowhere else.
class CredentialsService final : public Service {
 public:
  explicit CredentialsService(platform::CredentialStore& store) : store_(store) {}
  [[nodiscard]] std::string_view name() const override { return "credentials"; }
  Reply call(const Invocation& call) override;

 private:
  platform::CredentialStore& store_;
};

}  // namespace qm
