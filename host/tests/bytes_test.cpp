/*
 * Tests Base64 in both directions and percent-decoding, including malformed input.
 */
#include "core/bytes.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(Base64, RoundTripsEveryTailLength) {
  // Sizes 0 to 6 meet each remainder of division by 3 at least twice, and so each padding form;
  // the bytes run from 250 up to 255.
  for (std::size_t size = 0; size < 7; ++size) {
    Bytes bytes;
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(250 + i));
    EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes) << size;
  }
  EXPECT_EQ(base64_encode(Bytes{'M', 'a'}), "TWE=");
  EXPECT_THROW((void)base64_decode("TW*="), std::invalid_argument);
}

TEST(PercentDecode, KeepsInvalidEscapes) {
  EXPECT_EQ(percent_decode("Mis%20Novelas%2Fportada.jpg"), "Mis Novelas/portada.jpg");
  EXPECT_EQ(percent_decode("100%"), "100%");
  EXPECT_EQ(percent_decode("%4"), "%4");
  EXPECT_EQ(percent_decode("%zz"), "%zz");
}

}  // namespace
}  // namespace qm
