/*
 * Tests the message envelope of a channel and the references it accepts, with a lambda in place of
 * the real sender.
 */
#include "bridge/channel.h"

#include <gtest/gtest.h>

#include "core/error.h"

namespace qm {
namespace {

TEST(Channel, NumbersMessagesAndEndsWithTheirCount) {
  std::vector<std::pair<std::uint64_t, Json>> sent;
  Channel channel("__CHANNEL__:42",
                  [&sent](std::uint64_t id, const Json& payload) { sent.emplace_back(id, payload); });
  channel.send({{"event", "Started"}});
  channel.send({{"event", "Finished"}});
  channel.close();

  ASSERT_EQ(sent.size(), 3U);
  EXPECT_EQ(sent[0].first, 42U);
  EXPECT_EQ(sent[0].second, (Json{{"index", 0}, {"message", {{"event", "Started"}}}}));
  EXPECT_EQ(sent[1].second["index"], 1);
  // The end message takes the next index, 2, which equals the number of messages sent before it.
  EXPECT_EQ(sent[2].second, (Json{{"index", 2}, {"end", true}}));
}

TEST(Channel, RefusesWhatIsNotAChannelReference) {
  const ChannelSender sender = [](std::uint64_t, const Json&) {};
  // Covers a missing prefix, a missing number, and text in place of or after the number.
  for (const char* text : {"", "__CHANNEL__:", "__CHANNEL__:x", "__CHANNEL__:1x", "CHANNEL:1"}) {
    EXPECT_THROW(Channel(text, sender), CommandError) << text;
  }
}

}  // namespace
}  // namespace qm
