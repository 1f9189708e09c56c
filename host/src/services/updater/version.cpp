/*
 * Parses semantic versions, orders them and writes them back as text. Parsing cuts off the build
 * metadata first, then the pre-release part, and reads the rest as exactly three numbers; a broken
 * rule anywhere gives nullopt, not a half-filled version. The comparison works on the identifiers
 * as text, so their length has no limit.
 */
#include "services/updater/version.h"

#include <algorithm>
#include <charconv>

namespace qm::updater {
namespace {

// Empty parts are kept, so "1..2" gives three parts and empty text gives one; the callers rely on
// that to refuse them. The views point into the given text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    // At the last part end is npos, and substr clamps the huge length to what remains.
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool is_numeric(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

std::optional<unsigned long long> number(std::string_view s) {
  // "0" is accepted but "01" is not. A value too large for the type fails in from_chars below and
  // makes the version malformed.
  if (!is_numeric(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  unsigned long long value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<std::vector<std::string>> identifiers(std::string_view text, bool pre_release) {
  std::vector<std::string> out;
  for (const auto part : split(text, '.')) {
    if (!is_identifier(part)) return std::nullopt;
    // Leading zeros are refused in pre-release numbers only: "-beta.01" is malformed, "+01" is
    // accepted.
    if (pre_release && is_numeric(part) && part.size() > 1 && part[0] == '0') return std::nullopt;
    out.emplace_back(part);
  }
  return out;
}

int compare_numbers(unsigned long long a, unsigned long long b) { return a < b ? -1 : (a > b ? 1 : 0); }

int compare_identifier(const std::string& a, const std::string& b) {
  const bool an = is_numeric(a);
  const bool bn = is_numeric(b);
  if (an && bn) {
    // Compare as numbers without overflow: the longer digit string is larger.
    const std::string_view as = std::string_view(a).substr(std::min(a.find_first_not_of('0'), a.size()));
    const std::string_view bs = std::string_view(b).substr(std::min(b.find_first_not_of('0'), b.size()));
    if (as.size() != bs.size()) return as.size() < bs.size() ? -1 : 1;
    return as.compare(bs) < 0 ? -1 : (as.compare(bs) > 0 ? 1 : 0);
  }
  if (an != bn) return an ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a.compare(b) > 0 ? 1 : 0);
}

int compare_lists(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (const int c = compare_identifier(a[i], b[i]); c != 0) return c;
  }
  // All shared identifiers are equal, so length decides: "alpha" is lower than "alpha.1".
  return compare_numbers(a.size(), b.size());
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : ".") + part;
  return out;
}

}  // namespace

std::optional<Version> Version::parse(std::string_view text) {
  while (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  Version v;
  // The plus must be cut before the hyphen is searched, since build metadata may contain hyphens:
  // "1.2.3+a-b" has no pre-release part.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    auto build = identifiers(text.substr(plus + 1), false);
    if (!build) return std::nullopt;
    v.build = std::move(*build);
    text = text.substr(0, plus);
  }
  // Only the first hyphen separates, so "1.0.0-a-b" has the single identifier "a-b".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    auto pre = identifiers(text.substr(dash + 1), true);
    if (!pre) return std::nullopt;
    v.pre = std::move(*pre);
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  const auto major = number(core[0]);
  const auto minor = number(core[1]);
  const auto patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

std::string Version::text() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre.empty()) out += "-" + joined(pre);
  if (!build.empty()) out += "+" + joined(build);
  return out;
}

int compare(const Version& a, const Version& b) {
  for (const auto& [x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}}) {
    if (const int c = compare_numbers(x, y); c != 0) return c;
  }
  // When just one side has a pre-release part, the side without it is higher: 1.0.0 is above
  // 1.0.0-rc.1.
  if (a.pre.empty() != b.pre.empty()) return a.pre.empty() ? 1 : -1;
  if (const int c = compare_lists(a.pre, b.pre); c != 0) return c;
  // Semantic versioning gives build metadata no rank, but here it breaks ties, so 1.2.3 is lower
  // than 1.2.3+1.
  return compare_lists(a.build, b.build);
}

}  // namespace qm::updater
