/*
 * Checks the JSON text protocol in both directions: parse_message turns text into an id and a
 * request, and answer and answer_ticket turn results back into text. A refused message throws
 * MessageError, which carries the id where it could be read, so that the refusal can be matched to
 * its request. Size and nesting limits are tested with inputs far beyond them, as well as right at
 * the permitted depth.
 */
#include "bridge/wire.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// The message object and its args object are two levels themselves, so the text is levels + 2
// deep.
std::string nested(std::size_t levels) {
  return R"({"id":7,"cmd":"plugin:app|version","args":{"x":)" + std::string(levels, '[') +
         std::string(levels, ']') + "}}";
}

TEST(Wire, ReadsAMessage) {
  // The body arrives as base64 and is decoded to bytes, whereas the header value stays
  // percent-encoded as sent.
  const auto message = wire::parse_message(
      R"({"id":3,"cmd":"plugin:fs|write_file","args":{},"headers":{"path":"a%2Fb.jpg"},"body":"TWE="})");
  EXPECT_EQ(message.id, 3);
  EXPECT_EQ(message.request.command, "plugin:fs|write_file");
  EXPECT_EQ(message.request.headers.at("path"), "a%2Fb.jpg");
  EXPECT_EQ(message.request.body, (Bytes{'M', 'a'}));
  EXPECT_FALSE(message.upload);

  // An upload announces a size in place of a body. The id may be a string, and args left out
  // become an empty object.
  const auto upload = wire::parse_message(R"({"id":"w","cmd":"plugin:fs|write_file","upload":1048576})");
  EXPECT_EQ(upload.upload, 1048576U);
  EXPECT_FALSE(upload.request.body);
  EXPECT_TRUE(upload.request.args.is_object());
}

TEST(Wire, RefusesDeepNestingAndHugeMessagesWithoutBuildingThem) {
  // With the two enclosing objects this is exactly kMaxDepth deep, the deepest text accepted; the
  // next line goes two levels over.
  EXPECT_NO_THROW((void)wire::parse_message(nested(wire::kMaxDepth - 2)));
  EXPECT_THROW((void)wire::parse_message(nested(wire::kMaxDepth)), wire::MessageError);
  // Deep enough to overflow the stack of any recursive copy, print or free.
  try {
    (void)wire::parse_message(nested(100'000));
    ADD_FAILURE() << "a 100,000-level message was accepted";
  } catch (const wire::MessageError& e) {
    // The wording is checked so that a refusal for some other reason, such as size, does not pass
    // for the depth check.
    EXPECT_NE(std::string(e.what()).find("nested"), std::string::npos) << e.what();
  }
  // Brackets inside strings are text, not nesting.
  EXPECT_NO_THROW((void)wire::parse_message(R"({"cmd":"plugin:sql|execute","args":{"query":")" +
                                            std::string(1000, '[') + R"("}})"));

  std::string huge = R"({"cmd":"plugin:app|version","args":{"x":")";
  huge.append(100'000'000, 'a');
  huge += "\"}}";
  try {
    (void)wire::parse_message(huge);
    ADD_FAILURE() << "a 100,000,000-character message was accepted";
  } catch (const wire::MessageError& e) {
    EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
  }
}

TEST(Wire, RefusalsKeepTheIdWhenItCouldBeRead) {
  struct Case {
    std::string text;
    Json id;
  };
  // An id that is neither a number nor a string is dropped, so {"a":1} gives null. A body and an
  // upload exclude each other, even with an upload of 0. In the last four cases, too deep to
  // parse, the id is found only as the first key and without escapes: spaces around it do no harm,
  // but "cmd" before it or a\"b inside it gives null.
  for (const auto& [text, id] : std::vector<Case>{
           {"not json", nullptr},
           {"[1,2]", nullptr},
           {R"({"id":{"a":1},"cmd":"x"})", nullptr},
           {R"({"id":4})", 4},
           {R"({"id":5,"cmd":"plugin:app|version","args":[1]})", 5},
           {R"({"id":6,"cmd":"c","headers":{"path":1}})", 6},
           {R"({"id":7,"cmd":"c","body":"no*base64"})", 7},
           {R"({"id":8,"cmd":"c","upload":-1})", 8},
           {R"({"id":9,"cmd":"c","upload":268435457})", 9},
           {R"({"id":10,"cmd":"c","body":"","upload":0})", 10},
           // Refused before parsing: the id is read from the start, when it is there.
           {R"({"id":11,"cmd":"c","args":{"x":)" + std::string(200, '[') + std::string(200, ']') + "}}", 11},
           {R"( { "id" : "w1" ,"cmd":"c","args":{"x":)" + std::string(200, '[') + "}}", "w1"},
           {R"({"cmd":"c","id":12,"args":{"x":)" + std::string(200, '[') + "}}", nullptr},
           {R"({"id":"a\"b","cmd":"c","args":{"x":)" + std::string(200, '[') + "}}", nullptr},
       }) {
    try {
      (void)wire::parse_message(text);
      ADD_FAILURE() << text << " was accepted";
    } catch (const wire::MessageError& e) {
      EXPECT_EQ(e.id, id) << text;
      EXPECT_STRNE(e.what(), "") << text;
    }
  }
}

// The value's type picks the key: Json goes under "result", Bytes go under "bytes" as base64. A
// failed outcome sends only its error text, escaped for JSON, and a null id is still written out.
TEST(Wire, AnswersCarryTheIdAndOneOfResultBytesOrError) {
  EXPECT_EQ(wire::answer(1, Outcome{true, Json{{"a", 1}}, {}}), R"({"id":1,"ok":true,"result":{"a":1}})");
  EXPECT_EQ(wire::answer("x", Outcome{true, Bytes{'M', 'a'}, {}}), R"({"id":"x","ok":true,"bytes":"TWE="})");
  EXPECT_EQ(wire::answer(nullptr, Outcome{false, Json(), "no \"way\""}),
            R"({"id":null,"ok":false,"error":"no \"way\""})");
  EXPECT_EQ(wire::answer_ticket(2, "download", "ab12"), R"({"id":2,"ok":true,"download":"ab12"})");
  // Text that is not UTF-8 (a BLOB read as text) is replaced, not refused.
  const auto answer = Json::parse(wire::answer(3, Outcome{true, Json(std::string("\xff", 1)), {}}));
  // These three bytes are U+FFFD, the replacement character; 0xFF can never occur in valid UTF-8.
  EXPECT_EQ(answer["result"], "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace qm
