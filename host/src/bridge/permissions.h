#pragma once

#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "bridge/request.h"
#include "paths/dirs.h"

namespace qm {

// The one capability of the program: what the main window's own pages may call.
struct PermissionSet {
  std::string window_label;
  std::string origin;                                  // scheme and host of the bundle pages
  std::set<std::string, std::less<>> granted;          // full command names
  std::set<std::string, std::less<>> document_scoped;  // file commands limited to $DOCUMENT/**
  std::string open_scope;                              // regular expression for plugin:shell|open
};

PermissionSet default_permission_set();

// True when the page is served from `origin` itself (not a look-alike host).
bool is_own_page(std::string_view page_url, std::string_view origin);

// Resolves a file path against its base folder and checks it lies below Documents.
// Symbolic links are followed before the check. Throws CommandError when refused.
std::filesystem::path resolve_document_path(std::string_view path, std::optional<BaseDir> base,
                                            const Dirs& dirs);

class Permissions {
 public:
  Permissions(PermissionSet set, const Dirs& dirs);

  // Refuses (CommandError) or answers the scoped path for file commands.
  [[nodiscard]] std::optional<std::filesystem::path> check(const Request& request,
                                                           const Caller& caller) const;

 private:
  [[nodiscard]] std::filesystem::path check_file(const Request& request) const;

  PermissionSet set_;
  std::regex open_scope_;
  const Dirs& dirs_;
};

}  // namespace qm
