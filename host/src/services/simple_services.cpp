/*
 * Builds the command tables of six small services: program identity, path text, opening addresses,
 * process control, the main window and resource handles. Each commands() pairs command names with
 * handlers that answer JSON, and bad arguments leave a handler as a CommandError. Handlers that
 * need their service capture its this pointer, so the service must outlive the entries it
 * returned. The path commands share the helpers at the top, which work on text alone and never ask
 * whether a path exists.
 */
#include "services/simple_services.h"

#include "bridge/args.h"
#include "bridge/permissions.h"
#include "core/error.h"

namespace qm {
namespace fs = std::filesystem;
namespace {

std::vector<fs::path> path_list(const Json& args) {
  std::vector<fs::path> paths;
  for (const Json& item : args::array(args, "paths")) {
    if (!item.is_string()) throw CommandError("argument 'paths' must hold text");
    paths.emplace_back(item.get<std::string>());
  }
  return paths;
}

// Joins with the rules of std::filesystem: an absolute segment discards what came before it, so
// "/a" and "/b" give "/b", and an empty last segment leaves a trailing slash, so "a" and "" give
// "a/". No segments at all give empty text.
std::string join_segments(const std::vector<fs::path>& segments) {
  fs::path joined;
  for (const auto& segment : segments) joined /= segment;
  return joined.lexically_normal().string();
}

// Stops at one character so that the root survives: "a//" becomes "a", but "//" becomes "/".
std::string without_trailing_slash(std::string text) {
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// The "path" argument of the path text commands, without a trailing slash.
fs::path path_argument(const Invocation& call) {
  // With the slash left on, "/a/b/" would have an empty filename and "/a/b" as its parent;
  // stripped, it gives "b" and "/a".
  return without_trailing_slash(args::string(call.request.args, "path"));
}

// A command that answers a fixed value.
CommandEntry answer(std::string name, Json value) {
  // The closure owns the value, so the answer is fixed when the table is built and each call
  // returns a copy.
  return {.name = std::move(name),
          .handler = [value = std::move(value)](const Invocation&) -> Reply { return value; }};
}

// A resource handle from the page: a 32-bit id that `use` finds in the table.
std::uint32_t resource_id(const Json& a, const char* key, const std::function<bool(std::uint32_t)>& use) {
  const long long rid = args::integer(a, key);
  // The range is tested before the cast, because 4294967296 would otherwise wrap to 0 and name
  // another resource. `use` acts on the id as well as finding it, and runs only once the range has
  // passed.
  if (rid < 0 || rid > UINT32_MAX || !use(static_cast<std::uint32_t>(rid))) {
    throw CommandError("unknown resource id");
  }
  return static_cast<std::uint32_t>(rid);
}

}  // namespace

std::vector<CommandEntry> AppInfoService::commands() {
  return {
      answer("plugin:app|version", identity_.version), answer("plugin:app|name", identity_.product_name),
      answer("plugin:app|identifier", identity_.identifier),
      answer("plugin:app|bundle_type", nullptr),  // not installed from a package
  };
}

std::vector<CommandEntry> PathService::commands() {
  return {
      {.name = "plugin:path|resolve_directory",
       .handler = [this](const Invocation& call) -> Reply {
         const Json& a = call.request.args;
         const auto base = base_dir_from_code(args::integer(a, "directory"));
         if (!base) throw CommandError("unknown base directory code");
         fs::path dir = dirs_.resolve(*base);
         // An empty "path" is skipped because appending it would put a trailing slash on the
         // folder.
         if (const auto sub = args::optional_string(a, "path"); sub && !sub->empty()) dir /= *sub;
         return Json(dir.lexically_normal().string());
       }},
      {.name = "plugin:path|join",
       .handler = [](const Invocation& call) -> Reply {
         return Json(join_segments(path_list(call.request.args)));
       }},
      {.name = "plugin:path|resolve",
       .handler = [](const Invocation& call) -> Reply {
         // The current folder goes first, so relative segments build on it and an absolute one
         // replaces it. In "/home/u", the segments "docs" and "../a/" give "/home/u/a".
         std::vector<fs::path> segments{fs::current_path()};
         for (auto& p : path_list(call.request.args)) segments.push_back(std::move(p));
         return Json(without_trailing_slash(join_segments(segments)));
       }},
      {.name = "plugin:path|normalize",
       .handler = [](const Invocation& call) -> Reply {
         const std::string path = args::string(call.request.args, "path");
         // Normalizing an empty path leaves it empty, so the current folder's "." is answered
         // here. Other text goes on: "a/./b/../c/" becomes "a/c".
         if (path.empty()) return Json(".");
         return Json(without_trailing_slash(fs::path(path).lexically_normal().string()));
       }},
      {.name = "plugin:path|dirname",
       .handler = [](const Invocation& call) -> Reply {
         const fs::path path = path_argument(call);
         // The root needs its own test, since std::filesystem calls "/" its own parent. "/a"
         // answers "/", while a bare "a" or empty text is an error.
         if (!path.has_parent_path() || path == path.root_path()) throw CommandError("path has no parent");
         return Json(path.parent_path().string());
       }},
      {.name = "plugin:path|extname",
       .handler = [](const Invocation& call) -> Reply {
         // Only the last suffix counts, so "a.tar.gz" answers "gz". A leading dot starts no
         // extension, so ".profile" is an error, while "a." has the extension "." and answers
         // empty text.
         const std::string ext = path_argument(call).filename().extension().string();
         if (ext.empty()) throw CommandError("path has no extension");
         return Json(ext.substr(1));
       }},
      {.name = "plugin:path|basename",
       .handler = [](const Invocation& call) -> Reply {
         std::string base = path_argument(call).filename().string();
         // The suffix is compared as plain text, dot included: "notes.txt" with ".txt" gives
         // "notes", with "txt" it gives "notes.". The name must be longer than the suffix, so a
         // file called ".txt" is never cut to nothing.
         if (const auto ext = args::optional_string(call.request.args, "ext");
             ext && base.size() > ext->size() && base.ends_with(*ext)) {
           base.erase(base.size() - ext->size());
         }
         return Json(base);
       }},
      {.name = "plugin:path|is_absolute",
       .handler = [](const Invocation& call) -> Reply { return Json(path_argument(call).is_absolute()); }},
  };
}

std::vector<CommandEntry> OpenService::commands() {
  return {{.name = "plugin:shell|open",
           .check = ArgumentCheck::OpenAddress,
           .handler = [this](const Invocation& call) -> Reply {
             // A null "with" counts as absent; any other value is refused before the address is
             // looked at.
             if (call.request.args.contains("with") && !call.request.args["with"].is_null()) {
               throw CommandError("opening with a named program is not allowed");
             }
             // The address as GLib wrote it back after the scope check, so the
             // desktop gets exactly what was checked.
             desktop_.open_uri(checked_open_url(args::string(call.request.args, "path")));
             return Json(nullptr);
           }}};
}

std::vector<CommandEntry> ProcessService::commands() {
  return {
      {.name = "plugin:process|restart",
       .handler = [this](const Invocation&) -> Reply {
         desktop_.restart();
         return Json(nullptr);
       }},
      {.name = "plugin:process|exit",
       .handler = [this](const Invocation& call) -> Reply {
         const Json& a = call.request.args;
         // Only a missing "code" becomes 0; a null one still goes to args::integer.
         const long long code = a.contains("code") ? args::integer(a, "code") : 0;
         desktop_.exit(static_cast<int>(code));
         return Json(nullptr);
       }},
  };
}

std::vector<CommandEntry> WindowService::commands() {
  // Every window command names the main window, or no window at all.
  const auto main_only = [](const Invocation& call) {
    if (const auto label = args::optional_string(call.request.args, "label"); label && *label != "main") {
      throw CommandError("no window labelled '" + *label + "'");
    }
  };
  std::vector<CommandEntry> entries{
      {.name = "plugin:window|set_fullscreen", .handler = [this, main_only](const Invocation& call) -> Reply {
         // The label is judged first, so a command meant for another window fails before this one
         // is touched.
         main_only(call);
         window_.set_fullscreen(args::boolean(call.request.args, "value"));
         return Json(nullptr);
       }},
      {.name = "plugin:window|load_spelling", .handler = [this, main_only](const Invocation& call) -> Reply {
         main_only(call);
         window_.load_spelling();
         return Json(nullptr);
       }}};
  for (const std::string_view query :
       {"title", "inner_size", "outer_size", "inner_position", "outer_position", "scale_factor",
        "is_fullscreen", "is_maximized", "is_minimized", "is_visible", "is_focused", "is_decorated",
        "is_resizable", "theme", "current_monitor", "primary_monitor", "available_monitors"}) {
    // Each query becomes a command of its own, so a name outside the list is not registered here.
    // The captured string_view points at a string literal and stays valid after the loop.
    entries.push_back({.name = "plugin:window|" + std::string(query),
                     .handler = [this, main_only, query](const Invocation& call) -> Reply {
                       main_only(call);
                       return window_.query(query);
                     }});
  }
  return entries;
}

std::vector<CommandEntry> ResourcesService::commands() {
  return {{.name = "plugin:resources|close", .handler = [this](const Invocation& call) -> Reply {
             (void)resource_id(call.request.args, "rid",
                               [this](std::uint32_t rid) { return resources_.close(rid); });
             return Json(nullptr);
           }}};
}

}  // namespace qm
