#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

using Bytes = std::vector<std::uint8_t>;

std::string base64_encode(const Bytes& bytes);
// Throws std::invalid_argument on characters outside the standard alphabet.
Bytes base64_decode(std::string_view text);

// Decodes %XX escapes; an invalid or truncated escape is kept as it stands.
std::string percent_decode(std::string_view text);

}  // namespace qm
