#pragma once

#include <filesystem>

#include "core/bytes.h"

namespace qm::updater {

// Unpacks a gzip-compressed tar whose entries all lie under one top-level
// folder into `destination` (an existing, empty folder), dropping that first
// path segment. Refuses absolute paths, "..", entries outside the one folder,
// links whose target leaves the tree, and anything but regular files, folders
// and in-tree links; nothing is ever written through a link. Throws
// CommandError; the caller removes `destination` on failure.
void unpack_package(const Bytes& package, const std::filesystem::path& destination);

}  // namespace qm::updater
