#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/request.h"
#include "core/error.h"
#include "core/json.h"

// The bridge's message format, shared by the window and the headless harness.
//
//   in:  {"id": …, "cmd": "plugin:sql|select", "args": {…}, "headers": {"path": "…"},
//         "body": "<base64>" | "upload": <byte count>}
//   out: {"id": …, "ok": true, "result": …} | {"id": …, "ok": true, "bytes": "<base64>"}
//        | {"id": …, "ok": false, "error": "…"}
//
// The window never sends "body" or receives "bytes": raw bytes go through the
// app's own URL scheme instead (see the platform), and its answers name a
// ticket ("upload" or "download") for them.
namespace qm::wire {

// The largest message parsed. Messages carry statements and row values (a
// restore sends a whole library's rows, pictures as data URLs included), never
// file bytes; a parsed value takes several times its text, so this bounds
// what one call can make the host allocate.
inline constexpr std::size_t kMaxMessageBytes = std::size_t{64} << 20U;
// Arrays and objects nested deeper than this are refused before any value is
// built: copying, printing and freeing a JSON value recurse once per level.
// The UI's deepest arguments (a statement's values) are three levels deep.
inline constexpr std::size_t kMaxDepth = 128;
// The largest raw body taken: the file service's own bound on a file.
inline constexpr std::uint64_t kMaxBodyBytes = std::uint64_t{256} << 20U;

// Parses JSON text within the bounds above; throws CommandError otherwise.
// Never recurses, so no message can exhaust the stack.
Json parse(std::string_view text);

struct Message {
  Json id;  // given back in the answer; null when absent
  Request request;
  // A body of this many bytes follows apart from the message.
  std::optional<std::uint64_t> upload;
};

// A refused message. Its text names what is wrong, never the content; `id` is
// the message's id when it could be read (null otherwise), to answer it by.
class MessageError : public CommandError {
 public:
  MessageError(Json message_id, const std::string& what) : CommandError(what), id(std::move(message_id)) {}
  Json id;
};

// Throws MessageError for a message that is malformed or out of bounds.
Message parse_message(std::string_view text);

// The answer to message `id`; bytes are given as base64.
std::string answer(const Json& id, const Outcome& outcome);
// The answer naming the ticket for a body that travels apart: `kind` is
// "upload" (the page sends the body next) or "download" (it fetches it).
std::string answer_ticket(const Json& id, std::string_view kind, std::string_view ticket);

}  // namespace qm::wire
