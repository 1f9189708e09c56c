#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "core/bytes.h"
#include "core/json.h"

namespace qm {

// One command as it arrives over the bridge.
struct Request {
  std::string command;  // "plugin:" + service + "|" + command
  Json args = Json::object();
  std::optional<Bytes> body;  // raw body (file writes)
  std::map<std::string, std::string> headers;
};

// Who sent the command: the window's label and the page shown in it.
struct Caller {
  std::string window_label;
  std::string page_url;
};

// A command's answer: a JSON value, or raw bytes for file reads.
using Reply = std::variant<Json, Bytes>;

struct Outcome {
  bool ok = false;
  Reply reply;
  std::string error;
};

// Sends one message to a page callback registered as a channel.
using ChannelSender = std::function<void(std::uint64_t channel_id, const Json& payload)>;

// What a service receives for one call.
struct Invocation {
  const Request& request;
  // File commands: the resolved path after the scope check.
  std::optional<std::filesystem::path> scoped_path;
  const ChannelSender& channels;
};

}  // namespace qm
