#pragma once

#include <string>
#include <string_view>

#include "core/bytes.h"

namespace qm::updater {

// Checks a minisign signature over `message` and answers the signed trusted
// comment. `pubkey_b64` is the base64 of a public-key file (comment line and
// key line), `signature_b64` the base64 of a signature file. Both the pure
// ("Ed") and the prehashed ("ED") forms are accepted; the key ids must match
// and the global signature over the trusted comment must verify. Throws
// CommandError on any mismatch or decoding failure.
std::string verify_minisign(std::string_view pubkey_b64, std::string_view signature_b64, const Bytes& message);

}  // namespace qm::updater
