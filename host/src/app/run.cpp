#include <pthread.h>

#include <iostream>
#include <optional>
#include <string_view>
#include <system_error>

#include "app/host.h"
#include "core/error.h"
#include "paths/instance_lock.h"

namespace qm {
namespace {

constexpr std::size_t kConfigStackSize = std::size_t{8} * 1024 * 1024;
constexpr std::size_t kCommandWorkers = 4;
constexpr int kFatalStatus = 101;
constexpr int kAlreadyOpenStatus = 1;

[[noreturn]] void fatal(const std::string& message) {
  std::cerr << message << '\n';
  std::exit(kFatalStatus);  // NOLINT(concurrency-mt-unsafe): start-up, one thread
}

// The configuration is large (permission lists, bundle table), so it is built
// on a thread of its own with a generous stack, which the main thread joins.
AppConfig build_config_on_thread() {
  struct Result {
    std::optional<AppConfig> config;
  } result;

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kConfigStackSize);
  pthread_t thread{};
  const int rc = pthread_create(
      &thread, &attributes,
      [](void* data) -> void* {
        pthread_setname_np(pthread_self(), "build-config");
        try {
          static_cast<Result*>(data)->config = build_config();
        } catch (...) {
          // Reported by the joining thread: an empty result means failure.
        }
        return nullptr;
      },
      &result);
  pthread_attr_destroy(&attributes);
  if (rc != 0) fatal("unable to create thread with 8MiB stack: " + std::generic_category().message(rc));
  pthread_join(thread, nullptr);
  if (!result.config) {
    fatal("building the generated configuration failed during creation");
  }
  return std::move(*result.config);
}

// One process per library. The holder of the library's lock answers later
// launches; a later launch asks it to bring its window forward and ends.
// Returns the exit status when this launch is to end here; `lock` is the
// library's lock, which the caller holds for the rest of the run.
std::optional<int> settle_instance(platform::Platform& platform, const Identity& identity, const Dirs& dirs,
                                   std::optional<InstanceLock>& lock) {
  std::filesystem::path folder;
  try {
    folder = dirs.app_config();
  } catch (const CommandError& e) {
    std::cerr << "Quillmere cannot make sure it runs only once on this library: " << e.what() << '\n';
    return std::nullopt;
  }
  const std::string id = library_instance_id(identity.identifier, folder);
  switch (lock.emplace(folder / "quillmere.lock").state()) {
    case InstanceLock::State::Held:
      platform.serve_instance(id);
      return std::nullopt;
    case InstanceLock::State::HeldElsewhere:
      if (platform.raise_instance(id)) return 0;
      std::cerr << "Quillmere is already open on this library (" << folder.string()
                << ") in another process, and its window cannot be brought to the front from here "
                   "(no session bus reaches it). Switch to that window, or close it before starting "
                   "Quillmere again.\n";
      return kAlreadyOpenStatus;
    case InstanceLock::State::Unavailable:
      std::cerr << "Quillmere cannot make sure it runs only once on this library: " << lock->problem() << '\n';
      if (platform.raise_instance(id)) return 0;
      platform.serve_instance(id);
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

int run(int argc, char** argv) {
  const AppConfig config = build_config_on_thread();

  platform::PlatformOptions options;
  for (int i = 0; i < argc; ++i) {
    options.argv.emplace_back(argv[i]);
    if (std::string_view(argv[i]) == "--automation") options.automation = true;
  }
  auto platform = platform::create_platform(std::move(options));
  if (!platform) fatal("running the application failed: no display to open the window on");

  const Dirs dirs(config.identity.identifier);
  // Before anything, the database above all, is opened.
  std::optional<InstanceLock> lock;
  if (const auto status = settle_instance(*platform, config.identity, dirs, lock)) return *status;

  ResourceTable resources;
  const Bundle bundle(config.bundle);
  const auto credentials = platform::create_secret_service_store(config.identity.identifier);
  const HostContext context{config, dirs, resources, *platform, *platform, *credentials};
  const auto dispatcher = build_dispatcher(context, kCommandWorkers);

  const std::string error =
      platform->run(config.identity, config.window, bundle, [&dispatcher](platform::BridgeCall call) {
        dispatcher->dispatch_async(std::move(call.request), std::move(call.caller), std::move(call.channels),
                                   std::move(call.reply));
      });
  if (!error.empty()) fatal("running the application failed: " + error);
  return 0;
}

}  // namespace qm
