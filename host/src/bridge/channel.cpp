/*
 * Parses a channel's id from its text form and numbers the messages that go out through the
 * sender.
 */
#include "bridge/channel.h"

#include <charconv>
#include <string>

#include "core/error.h"

namespace qm {

Channel::Channel(std::string_view argument, ChannelSender sender) : sender_(std::move(sender)) {
  constexpr std::string_view kPrefix = "__CHANNEL__:";
  // The min keeps substr from throwing on text shorter than the prefix; digits is then empty and
  // refused below.
  const std::string_view digits = argument.substr(std::min(kPrefix.size(), argument.size()));
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id_);
  if (argument.substr(0, kPrefix.size()) != kPrefix || digits.empty() || ec != std::errc() ||
      end != digits.data() + digits.size()) {
    throw CommandError("argument is not a channel");
  }
}

void Channel::send(const Json& message) {
  // Held through the sender call, so concurrent messages go out in index order.
  const std::lock_guard lock(mutex_);
  sender_(id_, Json{{"index", index_++}, {"message", message}});
}

void Channel::close() {
  const std::lock_guard lock(mutex_);
  // After two messages, numbered 0 and 1, the end carries 2.
  sender_(id_, Json{{"index", index_}, {"end", true}});
}

}  // namespace qm
