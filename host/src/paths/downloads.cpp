/*
 * Reduces a suggested name to a bare file name, then counts upward until the folder has no entry
 * of that name; it picks a path and creates nothing.
 */
#include "paths/downloads.h"

#include <string>

namespace qm {
namespace fs = std::filesystem;

fs::path unique_download_path(const fs::path& folder, std::string_view suggested_name) {
  std::string name(suggested_name);
  if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
  std::erase(name, '\0');
  if (name.empty() || name == "." || name == "..") name = "descarga";

  const fs::path plain(name);
  std::string stem = plain.stem().string();
  std::string extension = plain.extension().string();
  if (stem.empty()) {  // ".bashrc"-like names have no extension of their own
    stem = name;
    extension.clear();
  }
  fs::path candidate = folder / name;
  // symlink_status does not follow links, so a dangling link also counts as taken. With "a.pdf"
  // present, the next candidate is "a (1).pdf".
  for (int n = 1; fs::exists(fs::symlink_status(candidate)); ++n) {
    std::string numbered = stem;
    numbered.append(" (").append(std::to_string(n)).append(")").append(extension);
    candidate = folder / numbered;
  }
  return candidate;
}

}  // namespace qm
