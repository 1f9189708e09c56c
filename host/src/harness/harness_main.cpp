// Answers bridge commands on standard input, one JSON object per line, through
// the same services and permission checks as the window. Calls count as coming
// from the main window's own page. Used by the UI layer's tests and benchmarks.
//
//   in:  {"id": 1, "cmd": "plugin:sql|select", "args": {...}, "body": "<base64>", "headers": {...}}
//   out: {"id": 1, "ok": true, "result": ...} | {"id": 1, "ok": true, "bytes": "<base64>"}
//        | {"id": 1, "ok": false, "error": "..."} | {"channel": 3, "payload": {...}}
#include <iostream>
#include <mutex>
#include <string>

#include "app/host.h"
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

void write_line(const qm::Json& line) {
  const std::lock_guard lock(output_mutex);
  std::cout << line.dump(-1, ' ', false, qm::Json::error_handler_t::replace) << '\n' << std::flush;
}

qm::Json answer(const qm::Json& id, const qm::Outcome& outcome) {
  qm::Json line = {{"id", id}, {"ok", outcome.ok}};
  if (!outcome.ok) {
    line["error"] = outcome.error;
  } else if (const auto* bytes = std::get_if<qm::Bytes>(&outcome.reply)) {
    line["bytes"] = qm::base64_encode(*bytes);
  } else {
    line["result"] = std::get<qm::Json>(outcome.reply);
  }
  return line;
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
  qm::AppBuilder builder;
  qm::register_services(builder);
  const auto credentials = qm::platform::create_secret_service_store(config.identity.identifier);
  const auto dispatcher = builder.build({config, dirs, resources, desktop, desktop, *credentials}, 4);

  const qm::Caller caller{config.window.label, config.permissions.origin + "/index.html"};
  const qm::ChannelSender channels = [](std::uint64_t channel, const qm::Json& payload) {
    write_line({{"channel", channel}, {"payload", payload}});
  };

  std::string text;
  while (std::getline(std::cin, text)) {
    const qm::Json message = qm::Json::parse(text, nullptr, false);
    const qm::Json id = message.is_object() ? message.value("id", qm::Json()) : qm::Json();
    qm::Request request;
    try {
      if (!message.is_object()) throw qm::CommandError("malformed JSON line");
      request.command = message.at("cmd").get<std::string>();
      request.args = message.value("args", qm::Json::object());
      if (message.contains("body")) request.body = qm::base64_decode(message["body"].get<std::string>());
      const qm::Json headers = message.value("headers", qm::Json::object());
      for (const auto& [name, value] : headers.items()) {
        request.headers.emplace(name, value.get<std::string>());
      }
    } catch (const std::exception& e) {
      write_line(answer(id, qm::Outcome{false, qm::Json(), std::string("malformed request: ") + e.what()}));
      continue;
    }
    dispatcher->dispatch_async(std::move(request), caller, channels,
                               [id](const qm::Outcome& outcome) { write_line(answer(id, outcome)); });
  }
  return 0;  // the dispatcher finishes queued calls before it goes
}
