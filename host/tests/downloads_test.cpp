#include "paths/downloads.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace qm {
namespace {

TEST(Downloads, NeverOverwritesAndKeepsTheExtension) {
  const test::TempHome home;
  const auto folder = home.path() / "Downloads";
  EXPECT_EQ(unique_download_path(folder, "Mi novela.pdf"), folder / "Mi novela.pdf");
  test::write_text(folder / "Mi novela.pdf", "x");
  EXPECT_EQ(unique_download_path(folder, "Mi novela.pdf"), folder / "Mi novela (1).pdf");
  test::write_text(folder / "Mi novela (1).pdf", "x");
  EXPECT_EQ(unique_download_path(folder, "Mi novela.pdf"), folder / "Mi novela (2).pdf");
}

TEST(Downloads, KeepsOnlyTheLastNameComponent) {
  const std::filesystem::path folder = "/home/w/Downloads";
  EXPECT_EQ(unique_download_path(folder, "../../.bashrc"), folder / ".bashrc");
  EXPECT_EQ(unique_download_path(folder, "a/b\\c.zip"), folder / "c.zip");
  EXPECT_EQ(unique_download_path(folder, ".."), folder / "descarga");
  EXPECT_EQ(unique_download_path(folder, ""), folder / "descarga");
}

}  // namespace
}  // namespace qm
