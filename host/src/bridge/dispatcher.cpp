#include "bridge/dispatcher.h"

#include <exception>

#include "core/error.h"

namespace qm {
namespace {

// "plugin:sql|select" → {"sql", "select"}
std::pair<std::string_view, std::string_view> split_command(std::string_view command) {
  constexpr std::string_view kPrefix = "plugin:";
  const auto bar = command.find('|');
  if (command.substr(0, kPrefix.size()) != kPrefix || bar == std::string_view::npos) {
    throw CommandError("unknown command '" + std::string(command) + "'");
  }
  return {command.substr(kPrefix.size(), bar - kPrefix.size()), command.substr(bar + 1)};
}

}  // namespace

Dispatcher::Dispatcher(Permissions permissions, std::size_t workers) : permissions_(std::move(permissions)) {
  for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

Dispatcher::~Dispatcher() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  workers_.clear();  // joins; queued calls finish first
}

void Dispatcher::add(std::unique_ptr<Service> service) {
  by_name_.emplace(std::string(service->name()), service.get());
  services_.push_back(std::move(service));
}

std::vector<std::string> Dispatcher::service_names() const {
  std::vector<std::string> names;
  for (const auto& service : services_) names.emplace_back(service->name());
  return names;
}

Outcome Dispatcher::dispatch(const Request& request, const Caller& caller, const ChannelSender& channels) {
  try {
    auto scoped_path = permissions_.check(request, caller);
    const auto [service_name, command] = split_command(request.command);
    const auto it = by_name_.find(service_name);
    if (it == by_name_.end()) throw CommandError("unknown command '" + request.command + "'");
    const Invocation call{command, request, std::move(scoped_path), channels};
    return Outcome{true, it->second->call(call), {}};
  } catch (const Json::exception& e) {
    return Outcome{false, Json(), "invalid arguments for " + request.command + ": " + e.what()};
  } catch (const std::exception& e) {
    return Outcome{false, Json(), e.what()};
  }
}

void Dispatcher::dispatch_async(Request request, Caller caller, ChannelSender channels, Done done) {
  {
    const std::lock_guard lock(mutex_);
    queue_.emplace_back([this, request = std::move(request), caller = std::move(caller),
                         channels = std::move(channels),
                         done = std::move(done)] { done(dispatch(request, caller, channels)); });
  }
  ready_.notify_one();
}

void Dispatcher::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job();
  }
}

}  // namespace qm
