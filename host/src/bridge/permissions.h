#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "bridge/request.h"
#include "bridge/service.h"
#include "paths/dirs.h"

namespace qm {

// Who the main window is. Which commands exist, and what each checks, is
// declared by the services in their command tables.
struct PermissionSet {
  std::string window_label;
  std::string origin;  // scheme and host of the bundle pages
};

PermissionSet default_permission_set();

// True when the page is served from `origin` itself (not a look-alike host).
bool is_own_page(std::string_view page_url, std::string_view origin);

// The open scope: an address plugin:shell|open may hand to the desktop. Only
// http and https with a host, mailto (recipients, with no parameter but to,
// cc, bcc, subject and body: never an attachment) and tel; at most 8 KiB; no
// control, format or space characters anywhere, the host included once
// decoded. Answers the address as GLib writes it back, every escape kept as
// given (nothing is decoded on the way to the desktop); throws CommandError.
std::string checked_open_url(std::string_view url);

// Resolves a file path against its base folder and checks it lies below Documents.
// Symbolic links are followed before the check. Throws CommandError when refused.
std::filesystem::path resolve_document_path(std::string_view path, std::optional<BaseDir> base,
                                            const Dirs& dirs);

// The automatic backups' folder: "backups" inside the configuration folder.
std::filesystem::path backup_folder(const Dirs& dirs);

// A name the backup commands accept: letters, digits, "_", "-" and "." only,
// not starting with a dot, at most 128 characters. No separator and no dot
// segment can pass, so a name only ever means a file directly inside the
// backups folder; never the database beside it, nor the writer's hidden
// temporary files.
bool is_backup_file_name(std::string_view name);

class Permissions {
 public:
  Permissions(PermissionSet set, const Dirs& dirs);

  // Refuses (CommandError) or answers the scoped path for file commands. A
  // null `entry` is a command no service declares: refused as not granted.
  [[nodiscard]] std::optional<std::filesystem::path> check(const CommandEntry* entry, const Request& request,
                                                           const Caller& caller) const;

 private:
  [[nodiscard]] std::filesystem::path check_file(const Request& request, ArgumentCheck check) const;
  [[nodiscard]] std::filesystem::path check_backup_name(const Request& request, ArgumentCheck check) const;

  PermissionSet set_;
  const Dirs& dirs_;
};

}  // namespace qm
