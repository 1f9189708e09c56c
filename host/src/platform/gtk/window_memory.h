#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>

#include "platform/window_state.h"

namespace qm::platform::gtk {

// Reopens the main window as the writer left it: size, maximised state and,
// where the desktop lets a program place its windows, position. Follows the
// window while it is open and stores its state when it is destroyed.
class WindowMemory {
 public:
  WindowMemory() = default;
  // The window's signals hold this object's address.
  WindowMemory(const WindowMemory&) = delete;
  WindowMemory& operator=(const WindowMemory&) = delete;
  WindowMemory(WindowMemory&&) = delete;
  WindowMemory& operator=(WindowMemory&&) = delete;
  ~WindowMemory();

  // Before the window is shown: applies the stored state, if any, then
  // follows the window. Problems with the file are reported on standard
  // error; the window then opens at its default size.
  void attach(GtkWindow* window, std::filesystem::path file);
  // Stores the state now, for a process that ends without destroying its
  // window (restart, exit). On the main thread.
  void save() const;

 private:
  void on_configure();
  void on_state(GdkWindowState changed, GdkWindowState now);
  void settle();
  void on_destroy();

  GtkWindow* window_ = nullptr;
  std::filesystem::path file_;
  bool placeable_ = false;  // the display takes positions from programs (X11)
  bool has_position_ = false;
  bool maximized_ = false;
  // The size and place while neither maximised nor full screen. A change is
  // taken once the events that came with it are handled: a window manager
  // may configure a maximised window before it announces the new state.
  Rect normal_;
  Rect previous_;
  std::optional<Rect> pending_;
  guint settle_source_ = 0;
};

}  // namespace qm::platform::gtk
