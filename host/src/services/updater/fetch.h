#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/bytes.h"

namespace qm::updater {

struct FetchOptions {
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<long> timeout_ms;
  std::optional<std::string> proxy;
  std::string ca_file;            // empty: the system's trust store
  std::uint64_t max_bytes = 0;    // larger bodies are refused
};

struct FetchResult {
  long status = 0;
  Bytes body;
};

// Called once before the first chunk of a successful response (with the
// Content-Length when the server gave a number), then for every chunk.
struct FetchListener {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::size_t chunk_length)> chunk;
};

// GET over HTTPS only: a plain-HTTP address, or a redirect to one, is refused.
// Throws CommandError on transport failures and refusals. Bodies of
// non-2xx answers are not kept. Blocks; never call it on the toolkit's thread.
FetchResult fetch(const std::string& url, const FetchOptions& options, const FetchListener& listener = {});

// True when `url` starts with "https://" (letters in either case).
bool is_https(const std::string& url);

}  // namespace qm::updater
