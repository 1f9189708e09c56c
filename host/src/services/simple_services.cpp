#include "services/simple_services.h"

#include "bridge/args.h"
#include "bridge/permissions.h"
#include "core/error.h"

namespace qm {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void unknown(const Invocation& call) {
  throw CommandError("unknown command '" + call.request.command + "'");
}

std::vector<fs::path> path_list(const Json& args) {
  std::vector<fs::path> paths;
  for (const Json& item : args::array(args, "paths")) {
    if (!item.is_string()) throw CommandError("argument 'paths' must hold text");
    paths.emplace_back(item.get<std::string>());
  }
  return paths;
}

std::string join_segments(const std::vector<fs::path>& segments) {
  fs::path joined;
  for (const auto& segment : segments) joined /= segment;
  return joined.lexically_normal().string();
}

std::string without_trailing_slash(std::string text) {
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

Reply AppInfoService::call(const Invocation& call) {
  if (call.command == "version") return Json(identity_.version);
  if (call.command == "name") return Json(identity_.product_name);
  if (call.command == "identifier") return Json(identity_.identifier);
  if (call.command == "bundle_type") return Json(nullptr);  // not installed from a package
  unknown(call);
}

Reply PathService::call(const Invocation& call) {
  const Json& a = call.request.args;
  if (call.command == "resolve_directory") {
    const auto base = base_dir_from_code(args::integer(a, "directory"));
    if (!base) throw CommandError("unknown base directory code");
    fs::path dir = dirs_.resolve(*base);
    if (const auto sub = args::optional_string(a, "path"); sub && !sub->empty()) dir /= *sub;
    return Json(dir.lexically_normal().string());
  }
  if (call.command == "join") return Json(join_segments(path_list(a)));
  if (call.command == "resolve") {
    std::vector<fs::path> segments{fs::current_path()};
    for (auto& p : path_list(a)) segments.push_back(std::move(p));
    return Json(without_trailing_slash(join_segments(segments)));
  }
  if (call.command == "normalize") {
    const std::string path = args::string(a, "path");
    if (path.empty()) return Json(".");
    return Json(without_trailing_slash(fs::path(path).lexically_normal().string()));
  }
  const fs::path path(without_trailing_slash(args::string(a, "path")));
  if (call.command == "dirname") {
    if (!path.has_parent_path() || path == path.root_path()) throw CommandError("path has no parent");
    return Json(path.parent_path().string());
  }
  if (call.command == "extname") {
    const std::string ext = path.filename().extension().string();
    if (ext.empty()) throw CommandError("path has no extension");
    return Json(ext.substr(1));
  }
  if (call.command == "basename") {
    std::string base = path.filename().string();
    if (const auto ext = args::optional_string(a, "ext");
        ext && base.size() > ext->size() && base.ends_with(*ext)) {
      base.erase(base.size() - ext->size());
    }
    return Json(base);
  }
  if (call.command == "is_absolute") return Json(path.is_absolute());
  unknown(call);
}

Reply OpenService::call(const Invocation& call) {
  if (call.command != "open") unknown(call);
  if (call.request.args.contains("with") && !call.request.args["with"].is_null()) {
    throw CommandError("opening with a named program is not allowed");
  }
  // The address as GLib wrote it back after the scope check, so the desktop
  // gets exactly what was checked.
  desktop_.open_uri(checked_open_url(args::string(call.request.args, "path")));
  return Json(nullptr);
}

Reply ProcessService::call(const Invocation& call) {
  if (call.command == "restart") {
    desktop_.restart();
    return Json(nullptr);
  }
  if (call.command == "exit") {
    const Json& a = call.request.args;
    const long long code = a.contains("code") ? args::integer(a, "code") : 0;
    desktop_.exit(static_cast<int>(code));
    return Json(nullptr);
  }
  unknown(call);
}

Reply WindowService::call(const Invocation& call) {
  const Json& a = call.request.args;
  if (const auto label = args::optional_string(a, "label"); label && *label != "main") {
    throw CommandError("no window labelled '" + *label + "'");
  }
  if (call.command == "set_fullscreen") {
    window_.set_fullscreen(args::boolean(a, "value"));
    return Json(nullptr);
  }
  return window_.query(call.command);
}

Reply ResourcesService::call(const Invocation& call) {
  if (call.command != "close") unknown(call);
  const long long rid = args::integer(call.request.args, "rid");
  if (rid < 0 || rid > UINT32_MAX || !resources_.close(static_cast<std::uint32_t>(rid))) {
    throw CommandError("unknown resource id");
  }
  return Json(nullptr);
}

Reply UpdaterService::call(const Invocation& call) {
  if (call.command == "check") {
    if (config_.endpoints.empty()) throw CommandError("Updater does not have any endpoints set.");
    throw CommandError("checking a release endpoint is not available in this build");
  }
  if (call.command == "download" || call.command == "install" || call.command == "download_and_install") {
    const Json& a = call.request.args;
    const long long rid = args::integer(a, call.command == "install" ? "updateRid" : "rid");
    if (rid < 0 || rid > UINT32_MAX || !resources_.get<void>(static_cast<std::uint32_t>(rid))) {
      throw CommandError("unknown resource id");
    }
    throw CommandError("this resource is not an update");
  }
  unknown(call);
}

}  // namespace qm
