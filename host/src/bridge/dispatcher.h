#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridge/permissions.h"
#include "bridge/request.h"
#include "bridge/service.h"

namespace qm {

// One table of every service's commands: each request is looked up by its
// full name, checked against its entry and run by its handler. Calls run on a small pool of
// worker threads, never on the window's thread, and may finish in any order.
class Dispatcher {
 public:
  Dispatcher(Permissions permissions, std::size_t workers);
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;
  Dispatcher(Dispatcher&&) = delete;
  Dispatcher& operator=(Dispatcher&&) = delete;
  ~Dispatcher();

  // Services are registered once, before the first command. A command name
  // declared twice is a programming error (std::logic_error).
  void add(std::unique_ptr<Service> service);
  [[nodiscard]] std::vector<std::string> service_names() const;

  // Runs one command on the calling thread; never throws.
  Outcome dispatch(const Request& request, const Caller& caller, const ChannelSender& channels);

  using Done = std::function<void(Outcome)>;
  void dispatch_async(Request request, Caller caller, ChannelSender channels, Done done);

 private:
  void work();

  Permissions permissions_;
  std::vector<std::unique_ptr<Service>> services_;
  std::map<std::string, CommandEntry, std::less<>> commands_;

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::jthread> workers_;
};

}  // namespace qm
