// The floor for the page-to-host round trip: a bare GTK + WebKitGTK window
// whose script message handler "echo" answers each message with its own
// text, on the main thread, with nothing in between. e2e/bench.mjs drives it
// over WebDriver (--automation) beside the app and compares the two.
//
// It serves one empty page at quillmere://localhost/, so it loads the way the
// app does.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

namespace {

constexpr std::string_view kPage = "<!doctype html><meta charset=utf-8><title>echo</title><p>echo</p>";

void serve(WebKitURISchemeRequest* request, gpointer /*unused*/) {
  GInputStream* stream =
      g_memory_input_stream_new_from_data(kPage.data(), static_cast<gssize>(kPage.size()), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(kPage.size()), "text/html");
  g_object_unref(stream);
}

gboolean echo(WebKitUserContentManager* /*manager*/, JSCValue* value, WebKitScriptMessageReply* reply,
              gpointer /*unused*/) {
  webkit_script_message_reply_return_value(reply, value);
  return TRUE;
}

WebKitWebView* automation_view(WebKitAutomationSession* /*session*/, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void automation_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session, gpointer view) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), view);
}

}  // namespace

int main(int argc, char** argv) {
  const bool automation = argc > 1 && std::string_view(argv[1]) == "--automation";
  gtk_init(nullptr, nullptr);

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                        "quillmere");
  webkit_web_context_register_uri_scheme(context, "quillmere", serve, nullptr, nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "echo", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::echo", G_CALLBACK(echo), nullptr);

  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                   content, "is-controlled-by-automation", automation, nullptr));
  g_object_unref(content);
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(automation_started), view);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(view, "quillmere://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
