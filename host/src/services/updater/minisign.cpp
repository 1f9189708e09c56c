/*
 * Verifies minisign signatures with libsodium and returns the trusted comment. Key and signature
 * each arrive as base64 of a whole text file whose data lines are base64 again, so text_of,
 * lines_of and decoded_line peel off both layers. verify_minisign then compares the key ids,
 * checks the signature over the message and finally the one over the comment, and returns only
 * when all three agree.
 */
#include "services/updater/minisign.h"

#include <sodium.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "core/error.h"

namespace qm::updater {
namespace {

constexpr std::size_t kKeyIdSize = 8;
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

std::string text_of(std::string_view b64, const char* what) {
  try {
    const Bytes bytes = base64_decode(b64);
    return {bytes.begin(), bytes.end()};
  } catch (const std::invalid_argument&) {
    throw CommandError(std::string(what) + " is not valid base64");
  }
}

// A final newline adds no extra line, while empty lines in between are kept, so line positions
// hold: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The exact size check is what keeps the fixed offsets used by verify_minisign within bounds.
Bytes decoded_line(const std::string& line, std::size_t size, const char* what) {
  Bytes bytes;
  try {
    bytes = base64_decode(line);
  } catch (const std::invalid_argument&) {
    throw CommandError(std::string(what) + " is malformed");
  }
  if (bytes.size() != size) throw CommandError(std::string(what) + " is malformed");
  return bytes;
}

}  // namespace

std::string verify_minisign(std::string_view pubkey_b64, std::string_view signature_b64, const Bytes& message) {
  // sodium_init answers 1 when it has already run, so only a negative value is a failure and
  // repeated calls are fine.
  if (sodium_init() < 0) throw CommandError("the signature checker cannot start");

  // Public key file: "untrusted comment: …", then base64 of "Ed" + key id + key.
  const auto key_lines = lines_of(text_of(pubkey_b64, "the update public key"));
  if (key_lines.size() < 2) throw CommandError("the update public key is malformed");
  // 2 + 8 + 32 = 42 bytes: algorithm, key id, key.
  const Bytes key = decoded_line(key_lines[1], 2 + kKeyIdSize + crypto_sign_PUBLICKEYBYTES, "the update public key");
  if (key[0] != 'E' || key[1] != 'd') throw CommandError("the update public key is not an Ed25519 key");

  // Signature file: comment, base64 of algorithm + key id + signature, the
  // trusted comment, and the global signature over signature + comment.
  const auto sig_lines = lines_of(text_of(signature_b64, "the update signature"));
  // Checking the prefix here also guarantees that the substr below starts within the line.
  if (sig_lines.size() < 4 || !sig_lines[2].starts_with(kTrustedPrefix)) {
    throw CommandError("the update signature is malformed");
  }
  // 2 + 8 + 64 = 74 bytes, laid out like the key line with the signature in place of the key.
  const Bytes sig = decoded_line(sig_lines[1], 2 + kKeyIdSize + crypto_sign_BYTES, "the update signature");
  const Bytes global = decoded_line(sig_lines[3], crypto_sign_BYTES, "the update signature");
  // The id only selects the clearer error message; the proof is the signature check further down.
  if (!std::equal(sig.begin() + 2, sig.begin() + 2 + kKeyIdSize, key.begin() + 2)) {
    throw CommandError("the update was signed with a different key");
  }
  const unsigned char* pk = key.data() + 2 + kKeyIdSize;
  const unsigned char* signature = sig.data() + 2 + kKeyIdSize;

  bool valid = false;
  if (sig[0] == 'E' && sig[1] == 'd') {
    valid = crypto_sign_verify_detached(signature, message.data(), message.size(), pk) == 0;
  } else if (sig[0] == 'E' && sig[1] == 'D') {
    // In this form the signature covers the 64-byte BLAKE2b hash of the message, not the message
    // itself. The null key makes the hash unkeyed.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), message.data(), message.size(), nullptr, 0);
    valid = crypto_sign_verify_detached(signature, digest.data(), digest.size(), pk) == 0;
  } else {
    throw CommandError("the update signature uses an unknown algorithm");
  }
  if (!valid) throw CommandError("the update package does not match its signature");

  // The prefix is not part of the signed data, so it has to be cut off before the check.
  const std::string trusted = sig_lines[2].substr(kTrustedPrefix.size());
  // Signing the 64 signature bytes together with the comment ties the two, so a comment taken from
  // another signature file fails here.
  Bytes signed_part(signature, signature + crypto_sign_BYTES);
  signed_part.insert(signed_part.end(), trusted.begin(), trusted.end());
  if (crypto_sign_verify_detached(global.data(), signed_part.data(), signed_part.size(), pk) != 0) {
    throw CommandError("the update signature's trusted comment does not verify");
  }
  return trusted;
}

}  // namespace qm::updater
