/*
 * Stores the main window's size, position and maximised flag as JSON and fits them to the screens
 * present. Loading checks the type and range of each value it uses and throws CommandError on a
 * bad one; saving goes through a temporary file and a rename. fit_to_screens touches no file: it
 * takes a state and returns a corrected copy.
 */
#include "platform/window_state.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/error.h"
#include "core/json.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

// Sizes outside these bounds were not written by a window of this program.
constexpr int kMinSide = 200;
constexpr int kMaxSide = 32768;
// Small enough that position plus size stays within int: at most 1,000,000 + 32,768.
constexpr int kMaxOffset = 1'000'000;
// A window can be dragged back when this much of its top edge is on a screen.
constexpr int kGripWidth = 64;
constexpr int kGripHeight = 16;

[[noreturn]] void damaged(const fs::path& file, const std::string& why) {
  throw CommandError("the window state in " + file.string() + " cannot be used (" + why + ")");
}

int integer_member(const Json& object, const char* name, int low, int high, const fs::path& file) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_number_integer()) damaged(file, std::string(name) + " is not a whole number");
  // Compared as long long before narrowing, so 5000000000 is refused instead of wrapping into a
  // plausible int.
  const auto value = it->get<long long>();
  if (value < low || value > high) damaged(file, std::string(name) + " is out of range");
  return static_cast<int>(value);
}

Rect overlap(const Rect& a, const Rect& b) {
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  // Areas that do not meet give a side of 0: spans 0 to 100 and 150 to 250 have left 150 and right
  // 100, and -50 becomes 0.
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

}  // namespace

fs::path window_state_file(const fs::path& config_folder) { return config_folder / "window-state.json"; }

std::optional<WindowState> load_window_state(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    // A missing file is a first start; other errors, such as a denied folder, must not pass for
    // one.
    if (ec && ec != std::errc::no_such_file_or_directory) damaged(file, ec.message());
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) damaged(file, "it cannot be read");
  // With exceptions off, a syntax error gives a discarded value, which is no object and so fails
  // the next test, as an empty file does.
  const Json json = Json::parse(text.str(), nullptr, false);
  if (!json.is_object()) damaged(file, "it is not a JSON object");

  WindowState state;
  state.width = integer_member(json, "width", kMinSide, kMaxSide, file);
  state.height = integer_member(json, "height", kMinSide, kMaxSide, file);
  // One coordinate alone makes both required, so a loaded state has a full position or none.
  if (json.contains("x") || json.contains("y")) {
    state.x = integer_member(json, "x", -kMaxOffset, kMaxOffset, file);
    state.y = integer_member(json, "y", -kMaxOffset, kMaxOffset, file);
  }
  if (const auto it = json.find("maximized"); it != json.end()) {
    if (!it->is_boolean()) damaged(file, "maximized is not true or false");
    state.maximized = it->get<bool>();
  }
  return state;
}

void save_window_state(const fs::path& file, const WindowState& state) {
  Json json = {{"width", state.width}, {"height", state.height}};
  if (state.x && state.y) {
    json["x"] = *state.x;
    json["y"] = *state.y;
  }
  json["maximized"] = state.maximized;

  const auto fail = [&file](const std::string& why) {
    throw CommandError("the window state cannot be stored in " + file.string() + ": " + why);
  };
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) fail(ec.message());
  fs::path temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << json.dump(2) << '\n';
    out.flush();
    if (!out) {
      // Kept first, since removing the file can change errno.
      const int error = errno;
      fs::remove(temporary, ec);
      fail(std::generic_category().message(error));
    }
  }
  fs::rename(temporary, file, ec);
  if (ec) {
    const std::string why = ec.message();
    fs::remove(temporary, ec);
    fail(why);
  }
}

WindowState fit_to_screens(WindowState state, const std::vector<Rect>& work_areas) {
  if (work_areas.empty()) return state;
  const Rect* area = &work_areas.front();
  if (state.x && state.y) {
    const Rect window{*state.x, *state.y, state.width, state.height};
    const Rect top_edge{*state.x, *state.y, state.width, kGripHeight};
    const Rect* reachable = nullptr;
    long long best = -1;
    for (const Rect& candidate : work_areas) {
      const Rect grip = overlap(top_edge, candidate);
      // The whole 16-pixel strip must show: with y = -10 on an area starting at 0, only 6 rows
      // remain and the area is skipped.
      if (grip.width < std::min(kGripWidth, state.width) || grip.height < kGripHeight) continue;
      const Rect shown = overlap(window, candidate);
      const long long size = static_cast<long long>(shown.width) * shown.height;
      // On a tie the earlier area in the list stays chosen.
      if (size > best) {
        best = size;
        reachable = &candidate;
      }
    }
    if (reachable != nullptr) {
      area = reachable;
    } else {
      state.x.reset();
      state.y.reset();
    }
  }
  state.width = std::min(state.width, area->width);
  state.height = std::min(state.height, area->height);
  if (state.x && state.y) {
    // The size was cut first, so the upper bound is never below the lower one, as std::clamp
    // requires. On an area 1920 wide from 0, a window 800 wide at x = 1800 moves to 1120.
    state.x = std::clamp(*state.x, area->x, area->x + area->width - state.width);
    state.y = std::clamp(*state.y, area->y, area->y + area->height - state.height);
  }
  return state;
}

}  // namespace qm::platform
