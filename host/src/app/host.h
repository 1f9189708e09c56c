#pragma once

#include <memory>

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

// The dispatcher with every host service, in their fixed order: the host's own
// (app-info, path, window, resources), then open, process, updater, SQL, file
// and the credential store. The window, the harness, the tests and the
// benchmarks all build it here, so they run the same set.
std::unique_ptr<Dispatcher> build_dispatcher(const HostContext& context, std::size_t workers);

// The process entry: never returns while the window is open.
int run(int argc, char** argv);

}  // namespace qm
