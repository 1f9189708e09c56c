/*
 * Gives the host tests a private environment: a temporary home folder, recording fakes for the
 * desktop and the credential store, and a fixture that sends requests through a real dispatcher.
 * HostFixture fills in the identity and permissions first and then builds the dispatcher over its
 * own members. A test sends a command through one of the helpers, then inspects the outcome or the
 * state left in the fakes.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/host.h"
#include "core/error.h"

namespace qm::test {

// A throw-away home folder; the Dirs built on it never look at the real one.
class TempHome {
 public:
  TempHome() {
    // mkdtemp overwrites the six X characters in place to make a unique name, so it needs a
    // writable string and not a temporary path.
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-test-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  // A copy or a moved-from object would have a destructor of its own, and could delete the folder
  // while another object still uses it.
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;
  TempHome(TempHome&&) = delete;
  TempHome& operator=(TempHome&&) = delete;
  ~TempHome() {
    // The error_code overload reports a failed removal here instead of throwing out of a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  [[nodiscard]] const std::filesystem::path& path() const { return root_; }
  [[nodiscard]] std::filesystem::path documents() const { return root_ / "Documents"; }

  [[nodiscard]] Dirs dirs(std::map<std::string, std::string> extra = {}) const {
    // emplace keeps an existing key, so a test that passes its own HOME wins over the temporary
    // folder.
    extra.emplace("HOME", root_.string());
    // The lookup captures the map by value because it may be called after this method has
    // returned. A name that is not in the map reads as unset, whatever the real environment holds.
    return Dirs("com.quillmere.app", [extra](const std::string& name) -> std::optional<std::string> {
      const auto it = extra.find(name);
      return it == extra.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
  }

 private:
  std::filesystem::path root_;
};

inline void write_text(const std::filesystem::path& file, const std::string& text) {
  // An ofstream does not create missing folders, so the parents come first. An existing file is
  // replaced.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Records what would have reached the desktop or the window.
class FakeDesktop final : public platform::WindowControl, public platform::Desktop {
 public:
  void set_fullscreen(bool value) override { fullscreen = value; }
  void load_spelling() override { ++spelling_loads; }
  Json query(std::string_view what) override {
    if (what == "title") return "Quillmere";
    throw CommandError("unknown window query");
  }
  void open_uri(const std::string& uri) override { opened.push_back(uri); }
  void restart() override { ++restarts; }
  void exit(int code) override { exit_code = code; }

  std::vector<std::string> opened;
  bool fullscreen = false;
  int spelling_loads = 0;
  int restarts = 0;
  // Starts at -1 so that a recorded exit(0) can be told from no exit at all.
  int exit_code = -1;
};

// An in-memory stand-in for the system's credential store.
class FakeCredentialStore final : public platform::CredentialStore {
 public:
  void store(const std::string& account, const std::string& secret) override { secrets[account] = secret; }
  std::optional<std::string> lookup(const std::string& account) override {
    const auto it = secrets.find(account);
    return it == secrets.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  void remove(const std::string& account) override { secrets.erase(account); }

  std::map<std::string, std::string> secrets;
};

// The real services and permission set, driven like the window drives them.
class HostFixture : public ::testing::Test {
 protected:
  HostFixture() {
    // Identity and permissions are set before build_dispatcher runs, so that the services are
    // built from the finished configuration.
    config_.identity = {"quillmere", "1.0.0", "com.quillmere.app"};
    config_.permissions = default_permission_set();
    dispatcher_ = build_dispatcher({config_, dirs_, resources_, desktop_, desktop_, credentials_}, 2);
  }

  Outcome call(const std::string& command, Json args = Json::object(),
               std::string page = "quillmere://localhost/index.html") {
    Request request{command, std::move(args), std::nullopt, {}};
    return dispatcher_->dispatch(request, Caller{"main", std::move(page)}, no_channels_);
  }

  // For requests whose other fields a test fills in itself; the caller is still the main window on
  // the application's own address.
  Outcome call(Request request) {
    return dispatcher_->dispatch(request, Caller{"main", "quillmere://localhost/"}, no_channels_);
  }

  // The JSON result of a command that must succeed.
  Json ok(const std::string& command, Json args = Json::object()) {
    Outcome outcome = call(command, std::move(args));
    EXPECT_TRUE(outcome.ok) << command << ": " << outcome.error;
    // get_if gives null when the reply holds another alternative. The caller then gets a null
    // Json, and a failed command is recorded as a test failure without ending the test.
    const auto* json = std::get_if<Json>(&outcome.reply);
    return json != nullptr ? *json : Json();
  }

  std::string error(const std::string& command, Json args = Json::object()) {
    Outcome outcome = call(command, std::move(args));
    EXPECT_FALSE(outcome.ok) << command << " should have failed";
    return outcome.error;
  }

  // Member order matters: dirs_ is initialised from home_, and dispatcher_ comes last so that it
  // is destroyed before the objects it was built over.
  TempHome home_;
  Dirs dirs_ = home_.dirs();
  AppConfig config_;
  ResourceTable resources_;
  FakeDesktop desktop_;
  FakeCredentialStore credentials_;
  ChannelSender no_channels_ = [](std::uint64_t, const Json&) {};
  std::unique_ptr<Dispatcher> dispatcher_;
};

}  // namespace qm::test
