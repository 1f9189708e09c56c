#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace qm {

// One file of the UI bundle: its absolute bundle path and its Brotli stream.
struct BundleEntry {
  std::string_view path;
  const std::uint8_t* data;
  std::size_t size;
};

struct BundleResponse {
  std::string path;  // the bundle key that answered
  std::string content_type;
  Bytes body;
};

// Read-only view over a table generated at build time; entries sorted by path.
class Bundle {
 public:
  explicit Bundle(std::span<const BundleEntry> entries) : entries_(entries) {}

  // Exact lookup of an absolute bundle path, decompressed.
  [[nodiscard]] std::optional<Bytes> get(std::string_view path) const;

  // Answers a request path of the host's scheme (query and fragment allowed);
  // unknown paths fall back to the dashboard page.
  [[nodiscard]] BundleResponse serve(std::string_view url_path) const;

  [[nodiscard]] std::size_t size() const { return entries_.size(); }

 private:
  [[nodiscard]] const BundleEntry* find(std::string_view path) const;

  std::span<const BundleEntry> entries_;
};

// The key to look up for a request path, or the fallback "/index.html".
std::string resolve_bundle_key(std::string_view url_path,
                               const std::function<bool(std::string_view)>& exists);

std::string content_type_for(std::string_view path);

// The table compiled into the application executable.
std::span<const BundleEntry> app_bundle_entries();

}  // namespace qm
