/*
 * Offers three bridge commands that read, store and delete one secret per AI provider. Each turns
 * the provider argument into an account name through provider_account before it calls the store,
 * so a provider outside kProviders never reaches it.
 */
#include "services/credentials_service.h"

#include <array>

#include "bridge/args.h"
#include "core/error.h"

namespace qm {
namespace {

constexpr std::array<std::string_view, 3> kProviders = {"openai", "gemini", "claude"};

std::string provider_account(const Json& args) {
  std::string provider = args::string(args, "provider");
  for (const auto known : kProviders) {
    // "openai" becomes "ai-provider:openai". Stored secrets are found by this text, so a changed
    // prefix would no longer match them.
    if (provider == known) return "ai-provider:" + provider;
  }
  throw CommandError("unknown AI provider");
}

}  // namespace

std::vector<CommandEntry> CredentialsService::commands() {
  return {
      {.name = "plugin:credentials|get",
       .handler = [this](const Invocation& call) -> Reply {
         const auto secret = store_.lookup(provider_account(call.request.args));
         // A provider without a stored secret is answered with null, not an error.
         return secret ? Json(*secret) : Json(nullptr);
       }},
      {.name = "plugin:credentials|set",
       .handler = [this](const Invocation& call) -> Reply {
         const std::string account = provider_account(call.request.args);
         store_.store(account, args::string(call.request.args, "secret"));
         return Json(nullptr);
       }},
      {.name = "plugin:credentials|delete",
       .handler = [this](const Invocation& call) -> Reply {
         store_.remove(provider_account(call.request.args));
         return Json(nullptr);
       }},
  };
}

}  // namespace qm
