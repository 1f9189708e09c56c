#include "app/host.h"

#include "services/credentials_service.h"
#include "services/fs_service.h"
#include "services/simple_services.h"
#include "services/sql_service.h"

namespace qm {

AppBuilder::AppBuilder() {
  plugin([](const HostContext& c) { return std::make_unique<AppInfoService>(c.config.identity); });
  plugin([](const HostContext& c) { return std::make_unique<PathService>(c.dirs); });
  plugin([](const HostContext& c) { return std::make_unique<WindowService>(c.window); });
  plugin([](const HostContext& c) { return std::make_unique<ResourcesService>(c.resources); });
}

AppBuilder& AppBuilder::plugin(ServiceFactory factory) {
  factories_.push_back(std::move(factory));
  return *this;
}

std::unique_ptr<Dispatcher> AppBuilder::build(const HostContext& context, std::size_t workers) const {
  auto dispatcher =
      std::make_unique<Dispatcher>(Permissions(context.config.permissions, context.dirs), workers);
  for (const auto& factory : factories_) dispatcher->add(factory(context));
  return dispatcher;
}

void register_services(AppBuilder& builder) {
  builder.plugin([](const HostContext& c) { return std::make_unique<OpenService>(c.desktop); })
      .plugin([](const HostContext& c) { return std::make_unique<ProcessService>(c.desktop); })
      .plugin([](const HostContext& c) {
        return std::make_unique<UpdaterService>(c.config.updater, c.resources);
      })
      .plugin([](const HostContext& c) { return std::make_unique<SqlService>(c.dirs); })
      .plugin([](const HostContext& c) { return std::make_unique<FileService>(c.dirs); })
      .plugin([](const HostContext& c) { return std::make_unique<CredentialsService>(c.credentials); });
}

}  // namespace qm
