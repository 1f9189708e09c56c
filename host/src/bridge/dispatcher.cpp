/*
 * Holds the command table and runs commands against it. dispatch() looks up the entry, has the
 * permissions check the call and passes the resulting path to the handler; dispatch_async() queues
 * the same work for the threads in work(). The mutex guards only the queue and the stop flag, so
 * the table must be complete before calls arrive.
 */
#include "bridge/dispatcher.h"

#include <exception>
#include <stdexcept>

#include "core/error.h"

namespace qm {

Dispatcher::Dispatcher(Permissions permissions, std::size_t workers) : permissions_(std::move(permissions)) {
  for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

Dispatcher::~Dispatcher() {
  {
    // Set under the lock so a worker between testing the condition and sleeping cannot miss the
    // wake-up.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  workers_.clear();  // joins; queued calls finish first
}

void Dispatcher::add(std::unique_ptr<Service> service) {
  for (auto& entry : service->commands()) {
    const std::string name = entry.name;
    if (!commands_.try_emplace(name, std::move(entry)).second) {
      throw std::logic_error("command declared twice: " + name);
    }
  }
  services_.push_back(std::move(service));
}

std::vector<std::string> Dispatcher::service_names() const {
  std::vector<std::string> names;
  for (const auto& service : services_) names.emplace_back(service->name());
  return names;
}

Outcome Dispatcher::dispatch(const Request& request, const Caller& caller, const ChannelSender& channels) {
  try {
    const auto it = commands_.find(request.command);
    const CommandEntry* entry = it == commands_.end() ? nullptr : &it->second;
    // An unknown command arrives as a null entry, which check() must refuse by throwing, since the
    // next line dereferences it.
    auto scoped_path = permissions_.check(entry, request, caller);
    return Outcome{true, entry->handler(Invocation{request, std::move(scoped_path), channels}), {}};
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
      // Reached with an empty queue only when stopping, so jobs still queued are run before a
      // worker leaves.
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // Run outside the lock, so other workers can take jobs meanwhile.
    job();
  }
}

}  // namespace qm
