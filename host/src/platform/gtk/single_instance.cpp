#include "platform/gtk/single_instance.h"

#include <filesystem>

namespace qm::platform::gtk {
namespace {

// Only a bus the environment names: with none, GLib would start one of its
// own bound to the X display and leave it running after the app.
bool session_bus_configured() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  return runtime != nullptr && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

GObjectPtr<GApplication> registered(const std::string& id, GApplicationFlags flags) {
  if (!session_bus_configured() || g_application_id_is_valid(id.c_str()) == FALSE) return nullptr;
  GObjectPtr<GApplication> application(g_application_new(id.c_str(), flags));
  GError* error = nullptr;
  if (g_application_register(application.get(), nullptr, &error) == FALSE) {
    g_clear_error(&error);
    return nullptr;
  }
  return application;
}

}  // namespace

void BusInstance::serve(const std::string& id, std::function<void()> on_raise) {
  // The caller holds the library's lock, so it is the rightful owner of the
  // name: it may replace a former self still on the bus (a restart is quicker
  // than the bus noticing the old connection closed).
  application_ = registered(id, static_cast<GApplicationFlags>(G_APPLICATION_ALLOW_REPLACEMENT |
                                                                G_APPLICATION_REPLACE));
  if (!application_ || g_application_get_is_remote(application_.get()) != FALSE) {
    application_.reset();
    return;
  }
  on_raise_ = std::move(on_raise);
  g_signal_connect(application_.get(), "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                     static_cast<BusInstance*>(self)->on_raise_();
                   }),
                   this);
}

bool BusInstance::raise(const std::string& id) {
  const auto application = registered(id, G_APPLICATION_DEFAULT_FLAGS);
  if (!application || g_application_get_is_remote(application.get()) == FALSE) return false;
  g_application_activate(application.get());
  // The activation is sent without waiting for an answer: make sure it has
  // left before the process ends.
  GDBusConnection* connection = g_application_get_dbus_connection(application.get());
  return connection != nullptr && g_dbus_connection_flush_sync(connection, nullptr, nullptr) != FALSE;
}

}  // namespace qm::platform::gtk
