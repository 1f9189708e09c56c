#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "bridge/resources.h"
#include "bridge/service.h"
#include "core/identity.h"
#include "services/updater/install.h"

namespace qm {

// Where the updater finds the installation it may replace; tests point it at
// folders of their own.
struct UpdaterSite {
  std::function<updater::Installation()> installation = updater::running_installation;
  std::filesystem::path dpkg_info = "/var/lib/dpkg/info";
  updater::PrivilegedMove privileged = updater::move_with_pkexec;
};

// "plugin:updater|…": checks the configured release endpoint, downloads the
// package with progress events, verifies its minisign signature and signed
// version, and swaps the application folder.
class UpdaterService final : public Service {
 public:
  UpdaterService(UpdaterConfig config, std::string current_version, ResourceTable& resources,
                 UpdaterSite site = {});
  [[nodiscard]] std::string_view name() const override { return "updater"; }
  std::vector<CommandEntry> commands() override;

  struct Update;
  struct Download;

 private:
  Reply check(const Invocation& call);
  std::shared_ptr<Download> download(const Invocation& call, const std::shared_ptr<Update>& update);
  void install(const Update& update, const Download& download);
  std::shared_ptr<Update> find_update(const Json& args, const char* key);
  void refuse_system_package();

  UpdaterConfig config_;
  std::string current_version_;
  ResourceTable& resources_;
  UpdaterSite site_;
  std::mutex mutex_;
  std::mutex install_mutex_;  // one swap of the application folder at a time
  // The page holds only ids; these say which of them are this service's.
  std::map<std::uint32_t, std::weak_ptr<Update>> updates_;
  std::map<std::uint32_t, std::weak_ptr<Download>> downloads_;
};

}  // namespace qm
