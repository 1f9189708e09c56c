#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/request.h"
#include "bundle/bundle.h"
#include "core/identity.h"
#include "core/json.h"

namespace qm::platform {

// The main window as the window service sees it. Implementations marshal to
// the toolkit's own thread; calls may come from any thread.
class WindowControl {
 public:
  WindowControl() = default;
  WindowControl(const WindowControl&) = delete;
  WindowControl& operator=(const WindowControl&) = delete;
  WindowControl(WindowControl&&) = delete;
  WindowControl& operator=(WindowControl&&) = delete;
  virtual ~WindowControl() = default;

  virtual void set_fullscreen(bool fullscreen) = 0;
  // A read-only query ("title", "inner_size", "is_fullscreen", …); throws
  // CommandError for an unknown query or when no window is open.
  virtual Json query(std::string_view what) = 0;
  // Turns spell checking on with the writer's languages, once; later calls do
  // nothing. Loading the dictionaries takes memory and most of a second, so
  // the editor asks for it when it opens instead of the window at start.
  virtual void load_spelling() {}
};

// The desktop around the process: default handlers and the process itself.
class Desktop {
 public:
  Desktop() = default;
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  Desktop(Desktop&&) = delete;
  Desktop& operator=(Desktop&&) = delete;
  virtual ~Desktop() = default;

  // Hands a URL or mail address to the system's default handler.
  virtual void open_uri(const std::string& uri) = 0;
  // Ends this process and starts the executable again with the same arguments.
  virtual void restart() = 0;
  virtual void exit(int code) = 0;
};

// One command from a page, with the way to answer it.
struct BridgeCall {
  Request request;
  Caller caller;
  ChannelSender channels;
  std::function<void(Outcome)> reply;  // may be called from any thread
};
using BridgeHandler = std::function<void(BridgeCall)>;

// A windowing toolkit backend: the window, its web view and the event loop.
class Platform : public WindowControl, public Desktop {
 public:
  // Opens the main window on the bundle and runs the event loop until it closes.
  // Returns an error text when the window or web view cannot be created.
  virtual std::string run(const Identity& identity, const WindowConfig& window, const Bundle& bundle,
                          BridgeHandler bridge) = 0;

  // One process per library, through the desktop's message bus. The process
  // that has the library calls `serve_instance`: a later launch of the same
  // `instance_id` then brings its window to the front. A later launch calls
  // `raise_instance`, false when no process serving that id can be reached.
  virtual void serve_instance(const std::string& instance_id) = 0;
  virtual bool raise_instance(const std::string& instance_id) = 0;
};

struct PlatformOptions {
  bool automation = false;        // allow WebDriver to drive the main web view
  std::vector<std::string> argv;  // for restart
};

std::unique_ptr<Platform> create_platform(PlatformOptions options);

}  // namespace qm::platform
