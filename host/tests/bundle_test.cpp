/*
 * Tests how the bundle of built-in pages turns a request path into an entry, a content type and a
 * body. One parameterised test runs the table of requests through serve() and compares each body
 * with the fixture file of the same name; two plain tests cover exact lookup and the type of paths
 * without an extension.
 */
#include "bundle/bundle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace qm {
namespace {

// A missing fixture reads as empty bytes, so the comparison fails unless the served body is empty
// as well.
Bytes read_fixture(const std::string& relative) {
  std::ifstream in(std::string(QM_FIXTURE_DIR) + "/bundle/" + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Resolution {
  const char* request;
  const char* key;
  const char* content_type;
};

// GoogleTest finds this by its name and shows the request in failure messages instead of the raw
// bytes of the struct.
void PrintTo(const Resolution& resolution, std::ostream* out) { *out << '"' << resolution.request << '"'; }

class BundleResolution : public ::testing::TestWithParam<Resolution> {};

TEST_P(BundleResolution, AnswersTheExpectedEntry) {
  const Bundle bundle(app_bundle_entries());
  const BundleResponse response = bundle.serve(GetParam().request);
  EXPECT_EQ(response.path, GetParam().key);
  EXPECT_EQ(response.content_type, GetParam().content_type);
  // The key's leading slash is dropped because the fixture path already ends in one: "/index.html"
  // becomes "index.html".
  const std::string relative = std::string(GetParam().key).substr(1);
  EXPECT_EQ(response.body, read_fixture(relative));
}

// Queries, fragments and a trailing slash don't affect the entry, and ".html" is added where the
// path has no entry of its own. Unknown paths and the undecodable "/%zz" fall back to the index
// page, with its key as the reported path.
INSTANTIATE_TEST_SUITE_P(
    Paths, BundleResolution,
    ::testing::Values(Resolution{"/", "/index.html", "text/html"}, Resolution{"", "/index.html", "text/html"},
                      Resolution{"/novelas", "/novelas.html", "text/html"},
                      Resolution{"/novelas/", "/novelas.html", "text/html"},
                      Resolution{"/novelas/editor?id=3", "/novelas/editor.html", "text/html"},
                      Resolution{"/novelas/editor#top", "/novelas/editor.html", "text/html"},
                      Resolution{"/doesnotexist", "/index.html", "text/html"},
                      Resolution{"/novelas.txt", "/novelas.txt", "text/plain"},
                      Resolution{"/assets/app-1a2b.js", "/assets/app-1a2b.js", "text/javascript"},
                      Resolution{"/assets/app-1a2b.css", "/assets/app-1a2b.css", "text/css"},
                      Resolution{"/assets/font-9f8e.woff2", "/assets/font-9f8e.woff2", "font/woff2"},
                      Resolution{"/manifest.json", "/manifest.json", "application/json"},
                      Resolution{"/%C3%B1and%C3%BA", "/ñandú.html", "text/html"},
                      Resolution{"/%zz", "/index.html", "text/html"}));

TEST(Bundle, ExactLookupIsByFullKeyOnly) {
  const Bundle bundle(app_bundle_entries());
  EXPECT_TRUE(bundle.get("/novelas.html").has_value());
  EXPECT_FALSE(bundle.get("novelas.html").has_value());
  EXPECT_FALSE(bundle.get("/novelas").has_value());
}

TEST(Bundle, PathsWithoutExtensionAreServedAsPages) {
  EXPECT_EQ(content_type_for("/novelas/editor"), "text/html");
  // The dot belongs to a folder name, so it must not be taken for the start of an extension.
  EXPECT_EQ(content_type_for("/a.b/page"), "text/html");
}

}  // namespace
}  // namespace qm
