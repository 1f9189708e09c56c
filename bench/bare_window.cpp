// The floor for start-up and idle memory: a bare GTK + WebKitGTK window that
// loads one page given on the command line, with nothing else. The
// start-up benchmark (e2e/bench/startup.mjs) launches it and the app the same
// way, without WebDriver, and compares what reaches the screen and what
// memory each process tree holds once idle.
//
// Usage: bare_window <uri> [--spelling]
// --spelling turns spell checking on with the app's languages.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

int main(int argc, char** argv) {
  if (argc < 2) {
    g_printerr("usage: %s <uri> [--spelling]\n", argv[0]);
    return 2;
  }
  gtk_init(nullptr, nullptr);
  WebKitWebContext* context = webkit_web_context_get_default();
  if (argc > 2 && std::string_view(argv[2]) == "--spelling") {
    webkit_web_context_set_spell_checking_enabled(context, TRUE);
    const char* const languages[] = {"es_MX", "es_ES", "en_US", nullptr};
    webkit_web_context_set_spell_checking_languages(context, languages);
  }
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(view, argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
