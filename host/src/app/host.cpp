/*
 * Builds the dispatcher and registers the host's services on it, handing each the parts of the
 * context it works with.
 */
#include "app/host.h"

#include "services/credentials_service.h"
#include "services/fs_service.h"
#include "services/simple_services.h"
#include "services/sql_service.h"
#include "services/updater/updater_service.h"

namespace qm {

std::unique_ptr<Dispatcher> build_dispatcher(const HostContext& context, std::size_t workers) {
  auto dispatcher =
      std::make_unique<Dispatcher>(Permissions(context.config.permissions, context.dirs), workers);
  // The worker threads already exist here but find an empty queue. add() fills the command table
  // without a lock, so no command may be dispatched until the last service is in.
  dispatcher->add(std::make_unique<AppInfoService>(context.config.identity));
  dispatcher->add(std::make_unique<PathService>(context.dirs));
  dispatcher->add(std::make_unique<WindowService>(context.window));
  dispatcher->add(std::make_unique<ResourcesService>(context.resources));
  dispatcher->add(std::make_unique<OpenService>(context.desktop));
  dispatcher->add(std::make_unique<ProcessService>(context.desktop));
  // Shares its resource table with ResourcesService above.
  dispatcher->add(
      std::make_unique<UpdaterService>(context.config.updater, context.config.identity.version, context.resources));
  dispatcher->add(std::make_unique<SqlService>(context.dirs));
  dispatcher->add(std::make_unique<FileService>(context.dirs));
  dispatcher->add(std::make_unique<CredentialsService>(context.credentials));
  return dispatcher;
}

}  // namespace qm
