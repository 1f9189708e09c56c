/*
 * Answers page requests from a table of Brotli-compressed files held in memory. Bundle::serve
 * first maps the request path to a key that exists in the table, then decompresses that one entry
 * and derives the content type from the key. Lookups are binary searches, so they depend on the
 * entries being sorted by path. Nothing is cached: each get() decompresses afresh and returns its
 * own copy.
 */
#include "bundle/bundle.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace qm {
namespace {

Bytes brotli_decompress(const BundleEntry& entry) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) throw std::runtime_error("brotli decoder unavailable");
  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> guard(
      state, &BrotliDecoderDestroyInstance);

  Bytes out;
  std::size_t available_in = entry.size;
  const std::uint8_t* next_in = entry.data;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    const std::size_t old_size = out.size();
    // Grows by four times the compressed size, but at least 64 KiB: a 100-byte entry gets 65,536
    // bytes a round, a 100,000-byte one 400,000.
    out.resize(old_size + std::max<std::size_t>(entry.size * 4, std::size_t{64} * 1024));
    std::size_t available_out = out.size() - old_size;
    // Taken anew each round because resize() may move the storage. The input pointer and count
    // carry on from the previous round.
    std::uint8_t* next_out = out.data() + old_size;
    result =
        BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    // Cuts off the unused tail, so the next round appends right after the last byte written.
    out.resize(out.size() - available_out);
  }
  // A truncated stream ends the loop asking for more input, and is treated as corrupt just like a
  // decoding error.
  if (result != BROTLI_DECODER_RESULT_SUCCESS) {
    throw std::runtime_error("corrupt bundle entry " + std::string(entry.path));
  }
  return out;
}

std::string_view extension_of(std::string_view path) {
  const auto slash = path.rfind('/');
  // Only the last segment is searched, so the dot in "/v1.2/page" does not count as an extension.
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

}  // namespace

const BundleEntry* Bundle::find(std::string_view path) const {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                                   [](const BundleEntry& e, std::string_view p) { return e.path < p; });
  return (it != entries_.end() && it->path == path) ? &*it : nullptr;
}

std::optional<Bytes> Bundle::get(std::string_view path) const {
  const BundleEntry* entry = find(path);
  if (entry == nullptr) return std::nullopt;
  return brotli_decompress(*entry);
}

BundleResponse Bundle::serve(std::string_view url_path) const {
  std::string key = resolve_bundle_key(url_path, [this](std::string_view k) { return find(k) != nullptr; });
  std::optional<Bytes> body = get(key);
  // Every other key was confirmed by find(), so only the unchecked fallback can be absent here.
  if (!body) throw std::runtime_error("the bundle has no /index.html");
  std::string type = content_type_for(key);
  return {std::move(key), std::move(type), std::move(*body)};
}

std::string resolve_bundle_key(std::string_view url_path,
                               const std::function<bool(std::string_view)>& exists) {
  // The query is cut off before decoding, so an encoded "%3F" remains part of the file name.
  std::string_view path = url_path.substr(0, url_path.find_first_of("?#"));
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  if (decoded.empty()) {
    decoded = "index.html";
  } else if (decoded.front() == '/') {
    decoded.erase(0, 1);
  }
  const std::string base = "/" + decoded;
  // The first match wins. "/docs/?x=1" is reduced to "docs", then tried as "/docs", "/docs.html"
  // and "/docs/index.html"; "/" becomes "/index.html" at once.
  for (std::string candidate : {base, base + ".html", base + "/index.html"}) {
    if (exists(candidate)) return candidate;
  }
  return "/index.html";
}

std::string content_type_for(std::string_view path) {
  const std::string_view ext = extension_of(path);
  // The comparison is case-sensitive, and a key without an extension is served as HTML.
  if (ext.empty() || ext == "html" || ext == "htm") return "text/html";
  if (ext == "js" || ext == "mjs") return "text/javascript";
  if (ext == "css") return "text/css";
  if (ext == "woff2") return "font/woff2";
  if (ext == "woff") return "font/woff";
  if (ext == "json" || ext == "map") return "application/json";
  if (ext == "txt") return "text/plain";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "ico") return "image/x-icon";
  if (ext == "wasm") return "application/wasm";
  return "application/octet-stream";
}

}  // namespace qm
