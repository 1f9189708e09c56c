/*
 * Keeps secrets in the desktop's Secret Service through libsecret's blocking calls, one item per
 * account. The constructor builds one schema, and every call passes it with the same two
 * attributes, application and account, so lookup and remove match what store wrote. Errors from
 * libsecret leave as CommandError through fail.
 */
#include <libsecret/secret.h>

#include <memory>

#include "core/error.h"
#include "platform/credentials.h"

namespace qm::platform {
namespace {

struct ErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

struct SecretDeleter {
  void operator()(gchar* secret) const { secret_password_free(secret); }  // wipes the memory
};

// Takes over the GError: its message is copied into the exception text before unwinding frees it.
// A null error is accepted too.
[[noreturn]] void fail(const char* what, GError* raw) {
  const ErrorPtr error(raw);
  throw CommandError(std::string(what) + ": " + (error ? error->message : "unknown error"));
}

class SecretServiceStore final : public CredentialStore {
 public:
  explicit SecretServiceStore(std::string application_id)
      : schema_name_(application_id + ".Credential"), label_prefix_("Quillmere: ") {
    // The schema holds a raw pointer into schema_name_, so that string must stay unchanged and in
    // place while the object lives. The entry with a null name ends the attribute list.
    schema_ = {schema_name_.c_str(),
               SECRET_SCHEMA_NONE,
               {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
               0,
               nullptr,
               nullptr,
               nullptr,
               nullptr,
               nullptr,
               nullptr,
               nullptr};
    application_ = std::move(application_id);
  }

  void store(const std::string& account, const std::string& secret) override {
    GError* error = nullptr;
    const std::string label = label_prefix_ + account;
    // Storing again for the same account replaces the earlier secret, because the attributes
    // match.
    if (secret_password_store_sync(&schema_, SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                   nullptr, &error, "application", application_.c_str(), "account",
                                   account.c_str(), nullptr) == FALSE) {
      fail("the credential store cannot keep the secret", error);
    }
  }

  std::optional<std::string> lookup(const std::string& account) override {
    GError* error = nullptr;
    const std::unique_ptr<gchar, SecretDeleter> secret(secret_password_lookup_sync(
        &schema_, nullptr, &error, "application", application_.c_str(), "account", account.c_str(), nullptr));
    // Null comes back both for a failure and for no match; only error tells them apart, so it is
    // tested first.
    if (error != nullptr) fail("the credential store cannot be read", error);
    if (!secret) return std::nullopt;
    return std::string(secret.get());
  }

  void remove(const std::string& account) override {
    GError* error = nullptr;
    secret_password_clear_sync(&schema_, nullptr, &error, "application", application_.c_str(), "account",
                               account.c_str(), nullptr);
    // Finding nothing to clear sets no error, so removing an account that has no secret succeeds.
    if (error != nullptr) fail("the credential store cannot remove the secret", error);
  }

 private:
  std::string schema_name_;
  std::string label_prefix_;
  std::string application_;
  SecretSchema schema_{};
};

}  // namespace

std::unique_ptr<CredentialStore> create_secret_service_store(std::string application_id) {
  return std::make_unique<SecretServiceStore>(std::move(application_id));
}

}  // namespace qm::platform
