/*
 * Restores a GTK window's stored geometry, then tracks it through signals and writes it back when
 * the window is destroyed. Configure events put a candidate rectangle in pending_, and an idle
 * callback later moves it into normal_, keeping the old value in previous_. A state event that
 * maximises, tiles or makes the window full screen drops the candidate, or falls back to previous_
 * if the idle callback already ran. All of this shares plain fields without locking, so it belongs
 * on the main loop's thread.
 */
#include "platform/gtk/window_memory.h"

#include <gdk/gdkx.h>

#include <iostream>
#include <vector>

#include "core/error.h"

namespace qm::platform::gtk {
namespace {

// Tiled counts too: a size imposed by tiling must not replace the one the user chose.
constexpr auto kNotNormal = static_cast<GdkWindowState>(GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN |
                                                        GDK_WINDOW_STATE_TILED);

// Each screen's work area (without panels), the primary screen first.
std::vector<Rect> work_areas(GdkDisplay* display) {
  std::vector<Rect> areas;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  const auto add = [&areas](GdkMonitor* monitor) {
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    areas.push_back({area.x, area.y, area.width, area.height});
  };
  if (primary != nullptr) add(primary);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (monitor != primary) add(monitor);
  }
  return areas;
}

// A window not yet realized has no GdkWindow and reports no flags, so it counts as normal.
GdkWindowState state_of(GtkWindow* window) {
  GdkWindow* gdk_window = window != nullptr ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
  return gdk_window != nullptr ? gdk_window_get_state(gdk_window) : static_cast<GdkWindowState>(0);
}

}  // namespace

WindowMemory::~WindowMemory() {
  // The idle source holds a raw pointer to this object and must not outlive it.
  if (settle_source_ != 0) g_source_remove(settle_source_);
}

void WindowMemory::attach(GtkWindow* window, std::filesystem::path file) {
  window_ = window;
  file_ = std::move(file);
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  placeable_ = GDK_IS_X11_DISPLAY(display);
  int width = 0;
  int height = 0;
  gtk_window_get_default_size(window, &width, &height);
  normal_ = {0, 0, width, height};

  std::optional<WindowState> stored;
  try {
    stored = load_window_state(file_);
  } catch (const CommandError& e) {
    std::cerr << "The window opens at its default size: " << e.what() << '\n';
  }
  if (stored) {
    const WindowState fitted = fit_to_screens(*stored, work_areas(display));
    normal_.width = fitted.width;
    normal_.height = fitted.height;
    gtk_window_set_default_size(window, fitted.width, fitted.height);
    // Without a position has_position_ stays false, so the 0,0 placeholder in normal_ is not saved
    // as a real place.
    if (placeable_ && fitted.x && fitted.y) {
      normal_.x = *fitted.x;
      normal_.y = *fitted.y;
      has_position_ = true;
      gtk_window_move(window, *fitted.x, *fitted.y);
    }
    maximized_ = fitted.maximized;
    if (maximized_) gtk_window_maximize(window);
  }
  previous_ = normal_;

  g_signal_connect(window, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<WindowMemory*>(self)->on_configure();
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window, "window-state-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, gpointer self) -> gboolean {
                     static_cast<WindowMemory*>(self)->on_state(event->changed_mask, event->new_window_state);
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer self) { static_cast<WindowMemory*>(self)->on_destroy(); }),
                   this);
}

void WindowMemory::on_configure() {
  if ((state_of(window_) & kNotNormal) != 0) return;
  // Starting from normal_ keeps x and y equal where positions are unavailable, so only the size is
  // compared.
  Rect now = normal_;
  gtk_window_get_size(window_, &now.width, &now.height);
  if (placeable_) gtk_window_get_position(window_, &now.x, &now.y);
  // With a candidate waiting, even a return to normal_ must be recorded, or the outdated candidate
  // would win.
  if (!pending_ && now == normal_) return;
  pending_ = now;
  // Idle sources run once the pending events are handled, the window
  // manager's announcement of a new state among them.
  if (settle_source_ == 0) {
    settle_source_ = g_idle_add(
        +[](gpointer data) -> gboolean {
          auto* self = static_cast<WindowMemory*>(data);
          // Cleared first, because returning G_SOURCE_REMOVE ends the source and its id must not
          // be removed again.
          self->settle_source_ = 0;
          self->settle();
          return G_SOURCE_REMOVE;
        },
        this);
  }
}

void WindowMemory::settle() {
  if (!pending_) return;
  previous_ = normal_;
  normal_ = *pending_;
  pending_.reset();
  if (placeable_) has_position_ = true;
}

void WindowMemory::on_state(GdkWindowState changed, GdkWindowState now) {
  // Full screen leaves maximized_ alone, so a maximised window closed while full screen is still
  // stored as maximised.
  if ((now & GDK_WINDOW_STATE_FULLSCREEN) == 0) maximized_ = (now & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  if ((changed & kNotNormal) == 0 || (now & kNotNormal) == 0) return;
  // What was configured on the way there is not the normal size.
  pending_.reset();
  int width = 0;
  int height = 0;
  gtk_window_get_size(window_, &width, &height);
  // Undoes a settle that came too early: normal 800x600, a configure to 1920x1080 settles, then
  // the maximised state arrives at 1920x1080, so normal_ returns to 800x600.
  if (normal_.width == width && normal_.height == height) normal_ = previous_;
}

void WindowMemory::on_destroy() {
  if (settle_source_ != 0) {
    g_source_remove(settle_source_);
    settle_source_ = 0;
  }
  // The idle callback was just cancelled, so the last change is taken here before saving.
  settle();
  save();
  window_ = nullptr;
}

void WindowMemory::save() const {
  if (file_.empty()) return;
  // Being const, this reads an unsettled candidate without consuming it.
  const Rect& normal = pending_ ? *pending_ : normal_;
  WindowState state{normal.width, normal.height, {}, {}, maximized_};
  if (has_position_ || (pending_ && placeable_)) {
    state.x = normal.x;
    state.y = normal.y;
  }
  try {
    save_window_state(file_, state);
  } catch (const CommandError& e) {
    std::cerr << "The window's size and place are not remembered: " << e.what() << '\n';
  }
}

}  // namespace qm::platform::gtk
