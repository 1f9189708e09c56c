/*
 * Lets unique_ptr release GObject references and GLib memory, even on early returns and
 * exceptions.
 */
#pragma once

#include <glib-object.h>

#include <memory>

namespace qm::platform::gtk {

// Owns one reference of a GObject.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
// Takes over the caller's reference and adds none.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

}  // namespace qm::platform::gtk
