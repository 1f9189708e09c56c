// Answers bridge commands on standard input, one message per line in the
// bridge's own format (bridge/wire.h, bytes as base64), through the same
// services and permission checks as the window. Calls count as coming from
// the main window's own page. Used by the UI layer's tests and benchmarks.
// Channel messages go out as {"channel": 3, "payload": {...}}.
#include <iostream>
#include <mutex>
#include <string>

#include "app/host.h"
#include "bridge/wire.h"
#include "core/error.h"

namespace {

class HeadlessDesktop final : public qm::platform::WindowControl, public qm::platform::Desktop {
 public:
  void set_fullscreen(bool /*fullscreen*/) override { throw qm::CommandError("no window in the harness"); }
  qm::Json query(std::string_view /*what*/) override { throw qm::CommandError("no window in the harness"); }
  void open_uri(const std::string& /*uri*/) override {}  // checked by the permission set, then dropped
  void restart() override { throw qm::CommandError("the harness cannot restart"); }
  void exit(int /*code*/) override { throw qm::CommandError("the harness cannot exit on request"); }
};

std::mutex output_mutex;

void write_line(const std::string& line) {
  const std::lock_guard lock(output_mutex);
  std::cout << line << '\n' << std::flush;
}

}  // namespace

int main() {
  qm::AppConfig config;
  config.identity = {"quillmere", "1.0.0", "com.quillmere.app"};
  config.window = {"main", "Quillmere", 800.0, 600.0, "index.html"};
  config.permissions = qm::default_permission_set();

  const qm::Dirs dirs(config.identity.identifier);
  qm::ResourceTable resources;
  HeadlessDesktop desktop;
  const auto credentials = qm::platform::create_secret_service_store(config.identity.identifier);
  const auto dispatcher = qm::build_dispatcher({config, dirs, resources, desktop, desktop, *credentials}, 4);

  const qm::Caller caller{config.window.label, config.permissions.origin + "/index.html"};
  const qm::ChannelSender channels = [](std::uint64_t channel, const qm::Json& payload) {
    write_line(qm::Json{{"channel", channel}, {"payload", payload}}.dump(-1, ' ', false,
                                                                         qm::Json::error_handler_t::replace));
  };

  std::string text;
  while (std::getline(std::cin, text)) {
    qm::wire::Message message;
    try {
      message = qm::wire::parse_message(text);
      if (message.upload) throw qm::wire::MessageError(message.id, "the harness takes bodies as base64");
    } catch (const qm::wire::MessageError& e) {
      write_line(qm::wire::answer(e.id, qm::Outcome{false, qm::Json(), e.what()}));
      continue;
    }
    dispatcher->dispatch_async(std::move(message.request), caller, channels,
                               [id = std::move(message.id)](const qm::Outcome& outcome) {
                                 write_line(qm::wire::answer(id, outcome));
                               });
  }
  return 0;  // the dispatcher finishes queued calls before it goes
}
