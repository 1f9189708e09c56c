#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>

#include "bridge/request.h"

namespace qm {

// The host end of a page callback passed as "__CHANNEL__:<id>". Messages carry
// a running index so the page can restore their order; close() sends the end.
class Channel {
 public:
  // Throws CommandError unless `argument` is a channel reference.
  Channel(std::string_view argument, ChannelSender sender);

  void send(const Json& message);
  void close();

 private:
  std::uint64_t id_ = 0;
  ChannelSender sender_;
  std::mutex mutex_;
  std::uint64_t index_ = 0;
};

}  // namespace qm
