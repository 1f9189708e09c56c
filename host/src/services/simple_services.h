/*
 * Declares six services that hold almost nothing themselves: the identity is kept by value, and
 * the others keep a reference to an object owned elsewhere, which must outlive them. Their methods
 * give a service name and a list of commands whose handlers pass the work to that object. There is
 * no lock here, so calls made at the same time meet unguarded in whatever object they share.
 */
#pragma once

#include "bridge/resources.h"
#include "bridge/service.h"
#include "core/identity.h"
#include "paths/dirs.h"
#include "platform/platform.h"

namespace qm {

// "plugin:app|…": the application's identity.
class AppInfoService final : public Service {
 public:
  explicit AppInfoService(Identity identity) : identity_(std::move(identity)) {}
  // The same word stands between "plugin:" and "|" in the command names, but commands() spells it
  // out again, so a change to one does not reach the other.
  [[nodiscard]] std::string_view name() const override { return "app"; }
  std::vector<CommandEntry> commands() override;

 private:
  Identity identity_;
};

// "plugin:path|…": base folders and path text operations.
class PathService final : public Service {
 public:
  explicit PathService(const Dirs& dirs) : dirs_(dirs) {}
  [[nodiscard]] std::string_view name() const override { return "path"; }
  std::vector<CommandEntry> commands() override;

 private:
  // Asked again at each resolve_directory call; no folder is remembered here.
  const Dirs& dirs_;
};

// "plugin:shell|open": addresses handed to the system (already scope-checked).
class OpenService final : public Service {
 public:
  explicit OpenService(platform::Desktop& desktop) : desktop_(desktop) {}
  [[nodiscard]] std::string_view name() const override { return "shell"; }
  std::vector<CommandEntry> commands() override;

 private:
  platform::Desktop& desktop_;
};

// "plugin:process|restart" and "plugin:process|exit".
class ProcessService final : public Service {
 public:
  explicit ProcessService(platform::Desktop& desktop) : desktop_(desktop) {}
  [[nodiscard]] std::string_view name() const override { return "process"; }
  std::vector<CommandEntry> commands() override;

 private:
  platform::Desktop& desktop_;
};

// "plugin:window|…": full screen and the read-only queries of the main window.
class WindowService final : public Service {
 public:
  explicit WindowService(platform::WindowControl& window) : window_(window) {}
  [[nodiscard]] std::string_view name() const override { return "window"; }
  std::vector<CommandEntry> commands() override;

 private:
  platform::WindowControl& window_;
};

// "plugin:resources|close".
class ResourcesService final : public Service {
 public:
  explicit ResourcesService(ResourceTable& resources) : resources_(resources) {}
  [[nodiscard]] std::string_view name() const override { return "resources"; }
  std::vector<CommandEntry> commands() override;

 private:
  ResourceTable& resources_;
};

}  // namespace qm
