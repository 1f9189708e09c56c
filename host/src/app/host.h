#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/config.h"
#include "bridge/dispatcher.h"
#include "bridge/resources.h"
#include "paths/dirs.h"
#include "platform/credentials.h"
#include "platform/platform.h"

namespace qm {

// What a service may be built from.
struct HostContext {
  const AppConfig& config;
  const Dirs& dirs;
  ResourceTable& resources;
  platform::WindowControl& window;
  platform::Desktop& desktop;
  platform::CredentialStore& credentials;
};

using ServiceFactory = std::function<std::unique_ptr<Service>(const HostContext&)>;

// Collects the host services in registration order, then builds them.
class AppBuilder {
 public:
  // The host's own services (app-info, path, window, resources) come first.
  AppBuilder();
  AppBuilder& plugin(ServiceFactory factory);
  std::unique_ptr<Dispatcher> build(const HostContext& context, std::size_t workers) const;

 private:
  std::vector<ServiceFactory> factories_;
};

// The plug-in services in their fixed order: open, process, updater, SQL, file,
// then the credential store.
void register_services(AppBuilder& builder);

// The process entry: never returns while the window is open.
int run(int argc, char** argv);

}  // namespace qm
