#pragma once

#include <memory>
#include <optional>
#include <string>

namespace qm::platform {

// The operating system's store for secrets, one entry per account name.
// Every call throws CommandError when no store is reachable; a secret never
// appears in an error text.
class CredentialStore {
 public:
  CredentialStore() = default;
  CredentialStore(const CredentialStore&) = delete;
  CredentialStore& operator=(const CredentialStore&) = delete;
  CredentialStore(CredentialStore&&) = delete;
  CredentialStore& operator=(CredentialStore&&) = delete;
  virtual ~CredentialStore() = default;

  virtual void store(const std::string& account, const std::string& secret) = 0;
  [[nodiscard]] virtual std::optional<std::string> lookup(const std::string& account) = 0;
  virtual void remove(const std::string& account) = 0;
};

// The desktop's Secret Service (GNOME Keyring, KWallet) through libsecret.
std::unique_ptr<CredentialStore> create_secret_service_store(std::string application_id);

}  // namespace qm::platform
