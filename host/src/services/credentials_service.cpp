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
    if (provider == known) return "ai-provider:" + provider;
  }
  throw CommandError("unknown AI provider");
}

}  // namespace

Reply CredentialsService::call(const Invocation& call) {
  const Json& a = call.request.args;
  if (call.command == "get") {
    const auto secret = store_.lookup(provider_account(a));
    return secret ? Json(*secret) : Json(nullptr);
  }
  if (call.command == "set") {
    const std::string account = provider_account(a);
    store_.store(account, args::string(a, "secret"));
    return Json(nullptr);
  }
  if (call.command == "delete") {
    store_.remove(provider_account(a));
    return Json(nullptr);
  }
  throw CommandError("unknown command '" + call.request.command + "'");
}

}  // namespace qm
