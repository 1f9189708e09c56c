#pragma once

#include <filesystem>
#include <string_view>

namespace qm {

// Where a download with this suggested name goes in `folder`: the name's last
// path component only, with " (1)", " (2)", … before the extension when a file
// of that name exists already.
std::filesystem::path unique_download_path(const std::filesystem::path& folder,
                                           std::string_view suggested_name);

}  // namespace qm
