// What plugin:shell|open may hand to the desktop, through the real dispatcher.
#include "test_support.h"

namespace qm {
namespace {

class OpenScope : public test::HostFixture {};

TEST_F(OpenScope, OpensWebMailAndPhoneAddresses) {
  const std::vector<std::pair<std::string, std::string>> allowed = {
      {"https://example.com/page?q=1#top", "https://example.com/page?q=1#top"},
      {"http://example.com", "http://example.com"},
      {"HTTPS://Example.com/a%20b", "https://Example.com/a%20b"},
      {"mailto:autor@example.com", "mailto:autor@example.com"},
      {"mailto:autor@example.com?subject=Hola&body=Cap%C3%ADtulo%0A1&cc=a@b.c",
       "mailto:autor@example.com?subject=Hola&body=Cap%C3%ADtulo%0A1&cc=a@b.c"},
      {"tel:+34600111222", "tel:+34600111222"},
      // Escaped characters stay escaped: nothing hidden is decoded for the desktop.
      {"https://example.com/%E2%80%A8%0A", "https://example.com/%E2%80%A8%0A"},
  };
  for (const auto& [url, handed] : allowed) {
    EXPECT_TRUE(call("plugin:shell|open", {{"path", url}}).ok) << url;
    ASSERT_FALSE(desktop_.opened.empty()) << url;
    EXPECT_EQ(desktop_.opened.back(), handed);
  }
  EXPECT_EQ(desktop_.opened.size(), allowed.size());
}

TEST_F(OpenScope, RefusesEverythingElseWithoutReachingTheDesktop) {
  const std::vector<std::string> refused = {
      "https://x.com\n",
      "https://evil.example/\nfile:///etc/passwd",
      "https://evil.example/\rx",
      "https://evil.example/\tx",
      "https://evil.example/a b",
      "https://evil.example/\x7f",
      "https://evil.example/\u2028x",    // line separator
      "https://evil.example/\u202egpj",  // right-to-left override
      "https://evil.example/\xc2\x85x",  // next line (C1 control)
      "https://evil.example/\xff",       // not UTF-8
      " https://example.com",
      "https://ex%0Aample.com/",
      "https://",
      "https:///path",
      "https:example.com",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "data:text/html,x",
      "ftp://example.com",
      "/usr/bin/xterm",
      "mailto:",
      "mailto:?attach=/etc/passwd",
      "mailto:a@b.c?attach=/etc/passwd",
      "mailto:a@b.c?subject=x&Attachment=/etc/passwd",
      "mailto:a@b.c?%61ttach=/etc/passwd",
      "mailto:a@b.c?x-unknown=1",
      "mailto://host/a",
      "tel:",
      "https://example.com/" + std::string(100'000, 'a'),  // the regex this replaced overflowed the stack
      "https://example.com/" + std::string(8192, 'a'),
  };
  for (const auto& url : refused) {
    const Outcome outcome = call("plugin:shell|open", {{"path", url}});
    EXPECT_FALSE(outcome.ok) << url.substr(0, 80);
    EXPECT_NE(outcome.error, "") << url.substr(0, 80);
  }
  EXPECT_TRUE(desktop_.opened.empty());
}

}  // namespace
}  // namespace qm
