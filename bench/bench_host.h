// The host's dispatcher with its real services on a temporary HOME, for
// benchmarks that send commands as the page would, without the web view.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/host.h"

namespace qm::bench {

struct NoDesktop final : platform::WindowControl, platform::Desktop {
  void set_fullscreen(bool) override {}
  Json query(std::string_view) override { return nullptr; }
  void open_uri(const std::string&) override {}
  void restart() override {}
  void exit(int) override {}
};

class BenchHost {
 public:
  explicit BenchHost(const std::filesystem::path& home)
      : dirs_("com.quillmere.app",
              [home](const std::string& name) -> std::optional<std::string> {
                if (name == "HOME") return home.string();
                return std::nullopt;
              }),
        credentials_(platform::create_secret_service_store("com.quillmere.bench")) {
    config_.permissions = default_permission_set();
    dispatcher_ = build_dispatcher({config_, dirs_, resources_, desktop_, desktop_, *credentials_}, 1);
  }

  // One command from the main window's page on the library's database.
  Outcome call(const std::string& command, Json args) {
    args["db"] = "sqlite:quillmere.db";
    return dispatcher_->dispatch(Request{command, std::move(args), std::nullopt, {}}, kCaller, kNoChannel);
  }

 private:
  inline static const Caller kCaller{"main", "quillmere://localhost/index.html"};
  inline static const ChannelSender kNoChannel = [](std::uint64_t, const Json&) {};
  Dirs dirs_;
  AppConfig config_;
  ResourceTable resources_;
  NoDesktop desktop_;
  std::unique_ptr<platform::CredentialStore> credentials_;
  std::unique_ptr<Dispatcher> dispatcher_;
};

}  // namespace qm::bench
