#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace qm::platform {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The main window as the writer left it: its size in logical pixels when it
// was last neither maximised nor full screen, where it was (when the
// desktop tells windows where they are), and whether it was maximised.
struct WindowState {
  int width = 0;
  int height = 0;
  std::optional<int> x;  // both or neither
  std::optional<int> y;
  bool maximized = false;
  friend bool operator==(const WindowState&, const WindowState&) = default;
};

// The file beside the library's other settings.
std::filesystem::path window_state_file(const std::filesystem::path& config_folder);

// nullopt when nothing was stored yet (the first start). Throws CommandError
// when the file cannot be read or does not hold a usable state.
std::optional<WindowState> load_window_state(const std::filesystem::path& file);

// Replaces the file in one rename; throws CommandError when it cannot.
void save_window_state(const std::filesystem::path& file, const WindowState& state);

// Where the stored window goes on today's screens (their work areas, the
// primary first): no larger than the work area it opens on, and without a
// position when it would open where no screen shows its top edge (a screen
// that is no longer there).
WindowState fit_to_screens(WindowState state, const std::vector<Rect>& work_areas);

}  // namespace qm::platform
