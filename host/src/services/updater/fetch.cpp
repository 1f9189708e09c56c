/*
 * Downloads one HTTPS resource into memory through libcurl. fetch keeps a Transfer on its own
 * stack and hands it to both curl callbacks: on_header notes the announced length, while on_body
 * checks the status and the size limit, stores the bytes and informs the listener. A callback
 * reports a refusal by setting a flag in Transfer and stopping the transfer, and fetch turns that
 * into a CommandError once curl_easy_perform has returned.
 */
#include "services/updater/fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <memory>

#include "core/error.h"

namespace qm::updater {
namespace {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* s) const { curl_slist_free_all(s); }
};

bool starts_with_ci(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

// Borrows the handle, options and listener, so it is valid only while fetch is running.
struct Transfer {
  CURL* curl = nullptr;
  const FetchOptions* options = nullptr;
  const FetchListener* listener = nullptr;
  FetchResult result;
  std::optional<std::uint64_t> content_length;
  bool started = false;
  bool too_large = false;
};

// Headers of every response in a redirect chain arrive here; only the last
// response's Content-Length counts, so a new status line forgets the old one.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    t.content_length.reset();
  } else if (starts_with_ci(line, "content-length:")) {
    // 15 is the length of "content-length:". Trimming also drops the line ending, so
    // "Content-Length: 1200\r\n" leaves "1200".
    const std::string_view value = trimmed(line.substr(15));
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The whole value must be one number that fits 64 bits; "12, 12" stops at the comma and leaves
    // the length unknown.
    if (ec == std::errc() && end == value.data() + value.size() && !value.empty()) {
      t.content_length = n;
    } else {
      t.content_length.reset();
    }
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  // Claiming the full length keeps the transfer going, so the caller receives the status with an
  // empty body instead of an exception.
  if (status < 200 || status > 299) return length;  // an error page: read and drop
  if (!t.started) {
    t.started = true;
    // Refuses on the announced length before any byte is stored or the listener hears of a start.
    // A limit of 0 means no limit.
    if (t.options->max_bytes != 0 && t.content_length && *t.content_length > t.options->max_bytes) {
      t.too_large = true;
      return 0;
    }
    if (t.listener->started) t.listener->started(t.content_length);
  }
  // The announced length may be absent, so the stored bytes are counted too. With a limit of 10
  // and 8 bytes stored, 2 more pass and 3 more are refused.
  if (t.options->max_bytes != 0 && t.result.body.size() + length > t.options->max_bytes) {
    t.too_large = true;
    return 0;
  }
  t.result.body.insert(t.result.body.end(), data, data + length);
  if (t.listener->chunk) t.listener->chunk(length);
  return length;
}

// Runs during static initialisation; the outcome is kept so that fetch can report a failure as a
// CommandError.
const bool kCurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;

}  // namespace

bool is_https(const std::string& url) { return starts_with_ci(url, "https://"); }

FetchResult fetch(const std::string& url, const FetchOptions& options, const FetchListener& listener) {
  if (!is_https(url)) throw CommandError("update addresses must use HTTPS: " + url);
  if (!kCurlReady) throw CommandError("the HTTP client cannot start");
  const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) throw CommandError("the HTTP client cannot start");

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const auto& [name, value] : options.headers) {
    const std::string line = name + ": " + value;
    // On failure curl returns null and leaves the old list alone, so `headers` still owns it. On
    // success the result is the head of the same list, which is why ownership is released before
    // the reset: resetting directly would free the nodes just extended.
    curl_slist* next = curl_slist_append(headers.get(), line.c_str());
    if (next == nullptr) throw CommandError("out of memory for request headers");
    (void)headers.release();
    headers.reset(next);
  }

  Transfer t;
  t.curl = curl.get();
  t.options = &options;
  t.listener = &listener;
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Both the first request and every redirect may only use HTTPS.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  // Keeps curl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // curl does not copy this list, so `headers` has to outlive the transfer.
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  if (options.timeout_ms) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, *options.timeout_ms);
  if (options.proxy) curl_easy_setopt(c, CURLOPT_PROXY, options.proxy->c_str());
  if (!options.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file.c_str());

  const CURLcode code = curl_easy_perform(c);
  // Must come before the checks of `code`, because curl reports a stop made by on_body only as a
  // general write error.
  if (t.too_large) {
    throw CommandError("the update package is larger than " + std::to_string(options.max_bytes) + " bytes");
  }
  if (code == CURLE_UNSUPPORTED_PROTOCOL) {
    throw CommandError("the update server redirected away from HTTPS; refused");
  }
  if (code != CURLE_OK) throw CommandError(std::string("update request failed: ") + curl_easy_strerror(code));
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &t.result.status);
  if (t.result.status >= 200 && t.result.status <= 299 && !t.started && listener.started) {
    listener.started(t.content_length);  // an empty body still starts
  }
  return std::move(t.result);
}

}  // namespace qm::updater
