#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "platform/gtk/gobject_ptr.h"

namespace qm::platform::gtk {

// A library's process as an application on the session bus: later launches
// of the same library find it there and ask it to bring its window forward.
class BusInstance {
 public:
  BusInstance() = default;
  BusInstance(const BusInstance&) = delete;
  BusInstance& operator=(const BusInstance&) = delete;
  BusInstance(BusInstance&&) = delete;
  BusInstance& operator=(BusInstance&&) = delete;
  ~BusInstance() = default;

  // Takes the name `id` on the bus (from a former self that has not let go
  // of it yet, too); `on_raise` then runs on the main loop for each later
  // launch. Without a reachable bus nothing happens.
  void serve(const std::string& id, std::function<void()> on_raise);

  // A later launch: asks the process serving `id` to come forward. False when
  // there is no bus or no process serving that name.
  static bool raise(const std::string& id);

 private:
  GObjectPtr<GApplication> application_;
  std::function<void()> on_raise_;
};

}  // namespace qm::platform::gtk
