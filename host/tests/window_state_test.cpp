/*
 * Checks that a window's size, position and maximized flag survive a save and a load, and that a
 * stored window is fitted to the screens present now. Loading has three outcomes: no file gives
 * nullopt, a valid file gives the state, and anything else throws CommandError. Saving either
 * replaces the stored state or throws and leaves the old one readable. The file tests work in a
 * TempHome of their own, while the fitting test is pure arithmetic on rectangles.
 */
#include "platform/window_state.h"

#include "test_support.h"

namespace qm::platform {
namespace {
namespace fs = std::filesystem;

fs::path state_file(const test::TempHome& home) { return window_state_file(home.dirs().app_config()); }

TEST(WindowState, NothingStoredOnTheFirstStartThenWhatWasSaved) {
  const test::TempHome home;
  const auto file = state_file(home);
  EXPECT_EQ(load_window_state(file), std::nullopt);

  // The second state has no position, so an absent x and y must come back absent, not as 0. It
  // also overwrites the first, which shows that saving replaces an existing file.
  for (const WindowState& state : {WindowState{1024, 700, 40, 30, false}, WindowState{900, 640, {}, {}, true}}) {
    save_window_state(file, state);  // makes the configuration folder the first time
    EXPECT_EQ(load_window_state(file), state);
  }
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

TEST(WindowState, AFileThatDoesNotHoldAWindowIsRefused) {
  const test::TempHome home;
  const auto file = state_file(home);
  // Besides broken JSON and wrong types, values are checked: a width of 10 is too small, a height
  // of 99999999 too large, 1024.5 is not whole, and an x needs its y.
  for (const std::string text : {
           "",
           "{\"width\": 1024, \"height\"",
           "[1024, 700]",
           R"({"width": 1024})",
           R"({"width": "1024", "height": 700})",
           R"({"width": 1024.5, "height": 700})",
           R"({"width": 10, "height": 700})",
           R"({"width": 1024, "height": 99999999})",
           R"({"width": 1024, "height": 700, "x": 5})",
           R"({"width": 1024, "height": 700, "maximized": "yes"})",
       }) {
    test::write_text(file, text);
    EXPECT_THROW(load_window_state(file), CommandError) << text;
  }
  fs::remove(file);
  fs::create_directories(file);  // a folder where the file should be
  EXPECT_THROW(load_window_state(file), CommandError);
}

TEST(WindowState, ARefusedWriteIsReportedAndLeavesTheStoredStateAsItWas) {
  const test::TempHome home;
  const auto file = state_file(home);
  const WindowState stored{1024, 700, 40, 30, false};
  save_window_state(file, stored);
  // A folder holding the temporary name makes the save fail before the real file is touched, so
  // the old state must still load.
  fs::create_directories(file.string() + ".tmp");  // the temporary file cannot be written
  EXPECT_THROW(save_window_state(file, {800, 600, {}, {}, true}), CommandError);
  EXPECT_EQ(load_window_state(file), stored);
}

TEST(WindowState, AWriteIntoAFileWhereTheFolderShouldBeIsReported) {
  const test::TempHome home;
  test::write_text(home.path() / "config", "a file where the folder should be");
  EXPECT_THROW(save_window_state(home.path() / "config/window-state.json", {800, 600, {}, {}, false}),
               CommandError);
}

TEST(WindowState, TheStoredWindowIsFittedToTodaysScreens) {
  // The screens lie side by side: the first spans x 0 to 1280, the second x 1280 to 3200 and y 0
  // to 1050.
  const std::vector<Rect> two{{0, 0, 1280, 770}, {1280, 0, 1920, 1050}};
  struct Case {
    const char* what;
    WindowState stored;
    std::vector<Rect> screens;
    WindowState expected;
  };
  // A window past the right edge is moved, not shrunk: 3200 - 1000 gives x 2200, while y stays 300
  // because 300 + 700 fits in 1050. A window that lies on no screen, or whose top edge is above
  // them all, loses its position but keeps its size. Without a position the first screen sets the
  // limit, so 1500x900 becomes 1280x770 although the second could hold it. With no screens the
  // state passes through unchanged.
  for (const auto& [what, stored, screens, expected] : std::vector<Case>{
           {"on the first screen", {1000, 700, 40, 30, false}, two, {1000, 700, 40, 30, false}},
           {"on the second screen", {1600, 1000, 1400, 20, true}, two, {1600, 1000, 1400, 20, true}},
           {"larger than its screen", {1500, 900, 100, 0, false}, two, {1280, 770, 0, 0, false}},
           {"partly past the right edge", {1000, 700, 2900, 300, false}, two, {1000, 700, 2200, 300, false}},
           {"on a screen that is gone", {1000, 700, 3500, 100, false}, two, {1000, 700, {}, {}, false}},
           {"with its top edge above every screen", {1000, 700, 40, -200, false}, two, {1000, 700, {}, {}, false}},
           {"without a position", {1500, 900, {}, {}, false}, two, {1280, 770, {}, {}, false}},
           {"with no screen known", {1500, 900, 10, 10, false}, {}, {1500, 900, 10, 10, false}},
       }) {
    EXPECT_EQ(fit_to_screens(stored, screens), expected) << what;
  }
}

}  // namespace
}  // namespace qm::platform
