/*
 * Turns message text into a Message and an Outcome back into one line of JSON. Incoming text
 * passes the size limit, then the nesting scan, then the JSON parser, and only then are its fields
 * read into a request. Failures on the way in are CommandErrors that parse_message rethrows as
 * MessageError, adding whatever id it could recover so the sender can match the refusal to its
 * call.
 */
#include "bridge/wire.h"

#include <cctype>

#include "core/bytes.h"
#include "core/error.h"

namespace qm::wire {
namespace {

// The deepest nesting of arrays and objects in `text`, counted without
// building anything; brackets inside strings do not count. Stops early once
// past the limit.
std::size_t nesting_depth(std::string_view text) {
  // One pass with a depth counter: {"a":[1,"]"]} gives 2, as the quoted bracket is skipped.
  // Bracket kinds are not matched and surplus closing ones are ignored, since malformed text is
  // left to the parser.
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > kMaxDepth) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// The id of a message refused before parsing, when the message starts with
// it (bridge.js and the harness's client always put it first): a number or a
// plain string, read without parsing the rest. Null otherwise.
Json leading_id(std::string_view text) {
  const auto skip_blanks = [&text] {
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\n' || text.front() == '\t' || text.front() == '\r')) {
      text.remove_prefix(1);
    }
  };
  const auto take = [&text, &skip_blanks](std::string_view token) {
    skip_blanks();
    if (!text.starts_with(token)) return false;
    text.remove_prefix(token.size());
    return true;
  };
  if (!take("{") || !take("\"id\"") || !take(":")) return nullptr;
  skip_blanks();
  std::size_t end = 0;
  if (!text.empty() && text.front() == '"') {
    // Includes the opening quote and stops at the first quote or backslash. An id with an escape
    // is given up as null, because finding its end would need real parsing.
    end = text.find_first_of("\"\\", 1);
    if (end == std::string_view::npos || text[end] != '"') return nullptr;
    ++end;
  } else {
    // Takes an optional leading minus and digits, at most 20 characters, which is the length of
    // the largest unsigned 64-bit number.
    while (end < text.size() && end < 20 &&
           (std::isdigit(static_cast<unsigned char>(text[end])) != 0 || (end == 0 && text[end] == '-'))) {
      ++end;
    }
  }
  if (end == 0 || end > 1024) return nullptr;
  Json id = Json::parse(text.substr(0, end), nullptr, false);
  return id.is_discarded() ? Json(nullptr) : id;
}

// The replace handler puts a substitute character in place of invalid UTF-8, where the default
// would throw and leave the call without an answer.
std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Fills `out.request` from the message; throws CommandError.
void read_request(Json& message, Message& out) {
  const auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) throw CommandError("message has no command");
  out.request.command = cmd->get<std::string>();

  // A null counts as absent for arguments and headers, so the request keeps its empty defaults. A
  // null body or upload is refused further down.
  if (const auto args = message.find("args"); args != message.end() && !args->is_null()) {
    if (!args->is_object()) throw CommandError("arguments must be a JSON object");
    out.request.args = std::move(*args);
  }
  if (const auto headers = message.find("headers"); headers != message.end() && !headers->is_null()) {
    if (!headers->is_object()) throw CommandError("headers must be a JSON object");
    for (auto& [name, value] : headers->items()) {
      if (!value.is_string()) throw CommandError("header '" + name + "' must be text");
      out.request.headers.emplace(name, value.get<std::string>());
    }
  }
  const auto body = message.find("body");
  const auto upload = message.find("upload");
  if (body != message.end() && upload != message.end()) {
    throw CommandError("message has both a body and an upload");
  }
  if (body != message.end()) {
    if (!body->is_string()) throw CommandError("body must be base64 text");
    // base64_decode reports bad text as std::invalid_argument, which parse_message does not catch;
    // it is translated so that the refusal still carries the message id.
    try {
      out.request.body = base64_decode(body->get_ref<const std::string&>());
    } catch (const std::invalid_argument&) {
      throw CommandError("body is not base64");
    }
  }
  if (upload != message.end()) {
    // Non-negative integers are parsed as unsigned, so this turns away negative and fractional
    // counts before the size comparison.
    if (!upload->is_number_unsigned()) throw CommandError("upload must be a byte count");
    const auto size = upload->get<std::uint64_t>();
    if (size > kMaxBodyBytes) {
      throw CommandError("body too large: " + std::to_string(size) + " bytes, at most " +
                         std::to_string(kMaxBodyBytes));
    }
    out.upload = size;
  }
}

}  // namespace

Json parse(std::string_view text) {
  // Both limits must be checked before Json::parse, as they bound the memory and the depth of the
  // value it builds.
  if (text.size() > kMaxMessageBytes) {
    throw CommandError("message too large: " + std::to_string(text.size()) + " bytes, at most " +
                       std::to_string(kMaxMessageBytes));
  }
  if (nesting_depth(text) > kMaxDepth) {
    throw CommandError("message nested too deeply: at most " + std::to_string(kMaxDepth) + " levels");
  }
  Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) throw CommandError("message is not JSON");
  return value;
}

Message parse_message(std::string_view text) {
  Json message;
  try {
    message = parse(text);
  } catch (const CommandError& e) {
    // Nothing was parsed at this point, so the id is recovered from the raw text.
    throw MessageError(leading_id(text), e.what());
  }
  if (!message.is_object()) throw MessageError(nullptr, "message is not a JSON object");
  Message out;
  // The id is stored before the other fields are read, so that any error in them can be answered
  // under it.
  if (const auto id = message.find("id"); id != message.end()) {
    if (id->is_structured()) throw MessageError(nullptr, "message id must be a number or text");
    out.id = *id;
  }
  try {
    read_request(message, out);
  } catch (const CommandError& e) {
    throw MessageError(out.id, e.what());
  }
  return out;
}

std::string answer(const Json& id, const Outcome& outcome) {
  // Written piece by piece: a result of many rows is printed once, not copied.
  std::string line = "{\"id\":" + dump(id) + ",\"ok\":" + (outcome.ok ? "true" : "false");
  if (!outcome.ok) {
    line += ",\"error\":" + dump(Json(outcome.error));
  } else if (const auto* bytes = std::get_if<Bytes>(&outcome.reply)) {
    // The base64 alphabet has no quote or backslash, so the text can go between quotes without
    // JSON escaping.
    line += ",\"bytes\":\"" + base64_encode(*bytes) + "\"";
  } else {
    line += ",\"result\":" + dump(std::get<Json>(outcome.reply));
  }
  line += "}";
  return line;
}

// `kind` becomes the key that holds the ticket: id 7 and "upload" give an object with "id": 7,
// "ok": true and "upload": the ticket.
std::string answer_ticket(const Json& id, std::string_view kind, std::string_view ticket) {
  return dump(Json{{"id", id}, {"ok", true}, {std::string(kind), ticket}});
}

}  // namespace qm::wire
