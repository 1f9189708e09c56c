// The GTK 3 + WebKitGTK 4.1 backend: the main window, its web view, the
// bundle scheme, the bridge's message handler and downloads.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <sys/random.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <array>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string_view>
#include <variant>

#include "bridge/wire.h"
#include "bridge_script.h"
#include "core/error.h"
#include "core/identity.h"
#include "paths/dirs.h"
#include "paths/downloads.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/main_thread.h"
#include "platform/gtk/single_instance.h"
#include "platform/gtk/window_memory.h"
#include "platform/platform.h"

namespace qm::platform {
namespace gtk {
namespace {

constexpr const char* kMessageHandler = "quillmere";
// The script world of relay.js, the only one given the message handler: no
// page script, iframe or page from elsewhere can post to the host.
constexpr const char* kBridgeWorld = "quillmere-bridge";
// Raw bodies of file writes and reads, by single-use ticket.
constexpr std::string_view kTicketPath = "/__bridge/";
// Long enough for the largest body to cross on a busy machine (tens of MB/s).
constexpr guint kTicketSeconds = 120;

// 128 random bits as hex: a ticket no page can guess.
std::string random_ticket() {
  std::array<unsigned char, 16> bits{};
  if (getrandom(bits.data(), bits.size(), 0) != static_cast<ssize_t>(bits.size())) {
    throw CommandError("no random bytes for a ticket");
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string ticket;
  for (const unsigned char bit : bits) {
    ticket += kHex[bit >> 4U];
    ticket += kHex[bit & 15U];
  }
  return ticket;
}

// The close handlers' answer: "stay" keeps the window open.
bool page_asks_to_stay(JSCValue* value) {
  if (jsc_value_is_string(value) == FALSE) return false;
  const std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value), g_free);
  return text != nullptr && std::string_view(text.get()) == "stay";
}

// Answers a scheme request with `body`, which the response's stream then owns.
void respond(WebKitURISchemeRequest* request, int status, const std::string& content_type, Bytes body) {
  const auto size = static_cast<gint64>(body.size());
  auto owned = std::make_unique<Bytes>(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { std::unique_ptr<Bytes>(static_cast<Bytes*>(data)); },
      owned.get());
  owned.release();  // NOLINT(bugprone-unused-return-value): now owned by `bytes`
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  // The page's fetch() sees only headers, not the response's own type:
  // the router needs "text/plain" on route data files.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  soup_message_headers_set_content_length(headers, size);
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void respond_text(WebKitURISchemeRequest* request, int status, std::string_view text) {
  respond(request, status, status == 200 ? "application/json" : "text/plain",
          Bytes(text.begin(), text.end()));
}

Json size_json(int width, int height) { return {{"width", width}, {"height", height}}; }
Json position_json(int x, int y) { return {{"x", x}, {"y", y}}; }

Json monitor_json(GdkMonitor* monitor) {
  if (monitor == nullptr) return nullptr;
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return {{"name", model != nullptr ? Json(model) : Json(nullptr)},
          {"size", size_json(area.width * scale, area.height * scale)},
          {"position", position_json(area.x * scale, area.y * scale)},
          {"scaleFactor", scale}};
}

class GtkPlatform final : public Platform {
 public:
  explicit GtkPlatform(PlatformOptions options) : options_(std::move(options)) {
    // The path, not the running file: after an update has replaced the
    // application folder, a restart starts the new executable found there.
    std::error_code ec;
    executable_ = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec) executable_ = "/proc/self/exe";
  }

  std::string run(const Identity& identity, const WindowConfig& window_spec, const Bundle& bundle,
                  BridgeHandler bridge) override;

  void set_fullscreen(bool fullscreen) override {
    run_on_main<void>([this, fullscreen] {
      GtkWindow* window = require_window();
      if (fullscreen)
        gtk_window_fullscreen(window);
      else
        gtk_window_unfullscreen(window);
    });
  }

  Json query(std::string_view what) override {
    return run_on_main<Json>([this, what = std::string(what)] { return query_on_main(what); });
  }

  void load_spelling() override {
    run_on_main<void>([this] {
      if (spelling_loaded_ || view_ == nullptr) return;
      spelling_loaded_ = true;
      // Manuscripts are mostly Spanish; English words are accepted as well.
      WebKitWebContext* context = webkit_web_view_get_context(view_);
      webkit_web_context_set_spell_checking_enabled(context, TRUE);
      const char* const languages[] = {"es_MX", "es_ES", "en_US", nullptr};
      webkit_web_context_set_spell_checking_languages(context, languages);
    });
  }

  void open_uri(const std::string& uri) override {
    run_on_main<void>([&uri] {
      GError* error = nullptr;
      if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error) == FALSE) {
        const std::string message = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        throw CommandError("cannot open the address: " + message);
      }
    });
  }

  void restart() override {
    run_on_main<void>([this] { memory_.save(); });
    std::vector<char*> argv;
    for (auto& arg : options_.argv) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(executable_.c_str(), argv.data());
    throw CommandError("cannot restart: " + std::generic_category().message(errno));
  }

  void exit(int code) override {
    post_to_main([this, code] {
      memory_.save();
      std::exit(code);  // NOLINT(concurrency-mt-unsafe): on the main loop
    });
  }

  void serve_instance(const std::string& instance_id) override {
    instance_.serve(instance_id, [this] { present(); });
  }
  bool raise_instance(const std::string& instance_id) override { return BusInstance::raise(instance_id); }

 private:
  GtkWindow* require_window() const {
    if (window_ == nullptr) throw CommandError("the main window is not open");
    return GTK_WINDOW(window_);
  }

  // Another launch of this library: the window comes to the front. With the
  // X server's current time, as a request older than the last input may be
  // ignored.
  void present() const {
    if (window_ == nullptr) return;
    GdkWindow* gdk_window = gtk_widget_get_window(window_);
    const guint32 time = gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window) ? gdk_x11_get_server_time(gdk_window)
                                                                                 : GDK_CURRENT_TIME;
    gtk_window_present_with_time(GTK_WINDOW(window_), time);
  }

  // A write's message, waiting for its body under an upload ticket.
  struct Upload {
    Json id;
    Request request;
    Caller caller;
    std::uint64_t size = 0;
  };
  // Called with the answer text, on any thread.
  using Respond = std::function<void(std::string)>;
  // Runs on the main thread with the answer text; holds the WebKit objects the
  // answer goes to.
  using Give = std::function<void(const std::string&)>;

  Json query_on_main(const std::string& what) const;
  void serve(WebKitURISchemeRequest* request);
  void serve_bundle(WebKitURISchemeRequest* request) const;
  void serve_ticket(WebKitURISchemeRequest* request, std::string_view ticket);
  void receive_body(WebKitURISchemeRequest* request, Upload upload);
  std::string add_ticket(std::variant<Upload, Bytes> entry);
  void dispatch(Request request, Caller caller, Json id, Respond done);
  Respond respond_on_main(Give give);
  void on_message(JSCValue* value, WebKitScriptMessageReply* reply);
  void send_channel_message(std::uint64_t channel, const Json& payload) const;
  void on_download(WebKitDownload* download) const;

  void close_gracefully();
  void run_close_handlers();
  void unload_page();
  void on_page_closed();

  PlatformOptions options_;
  std::string executable_;
  // Closing: commands in flight and the last message's time, so the page's
  // last writes (sent while it unloads) finish before the window goes.
  int in_flight_ = 0;
  gint64 last_message_us_ = 0;
  // Closing runs in two stages: the page's close handlers (its pending writes
  // and the closing backup), then its unload handlers.
  enum class CloseStage { open, page_handlers, unloading };
  CloseStage close_stage_ = CloseStage::open;
  gint64 close_started_us_ = 0;
  // The page asked the writer whether to leave (its beforeunload question).
  bool page_asking_ = false;
  bool spelling_loaded_ = false;
  const Bundle* bundle_ = nullptr;
  BridgeHandler bridge_;
  // Bodies waiting under their ticket (main thread only): an upload's
  // message, or a read's bytes.
  std::map<std::string, std::variant<Upload, Bytes>, std::less<>> tickets_;
  // Where each command's answer goes, by number (main thread only). WebKit's
  // objects are not thread-safe: they are made, used and let go on the main
  // thread, and what travels to the worker threads is the number alone.
  std::map<std::uint64_t, Give> awaiting_;
  std::uint64_t next_awaiting_ = 1;
  std::string window_label_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  Dirs dirs_{""};
  BusInstance instance_;
  WindowMemory memory_;
};

Json GtkPlatform::query_on_main(const std::string& what) const {
  GtkWindow* window = require_window();
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  const GdkWindowState state =
      gdk_window != nullptr ? gdk_window_get_state(gdk_window) : static_cast<GdkWindowState>(0);
  const int scale = gtk_widget_get_scale_factor(window_);
  if (what == "title") return gtk_window_get_title(window);
  if (what == "scale_factor") return scale;
  if (what == "inner_size" || what == "outer_size") {
    int width = 0;
    int height = 0;
    if (what == "inner_size" || gdk_window == nullptr) {
      gtk_window_get_size(window, &width, &height);
    } else {
      GdkRectangle frame{};
      gdk_window_get_frame_extents(gdk_window, &frame);
      width = frame.width;
      height = frame.height;
    }
    return size_json(width * scale, height * scale);
  }
  if (what == "inner_position" || what == "outer_position") {
    int x = 0;
    int y = 0;
    gtk_window_get_position(window, &x, &y);
    return position_json(x * scale, y * scale);
  }
  if (what == "is_fullscreen") return (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  if (what == "is_maximized") return (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  if (what == "is_minimized") return (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  if (what == "is_visible") return gtk_widget_get_visible(window_) != FALSE;
  if (what == "is_focused") return gtk_window_is_active(window) != FALSE;
  if (what == "is_decorated") return gtk_window_get_decorated(window) != FALSE;
  if (what == "is_resizable") return gtk_window_get_resizable(window) != FALSE;
  if (what == "theme") {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark != FALSE ? "dark" : "light";
  }
  GdkDisplay* display = gtk_widget_get_display(window_);
  if (what == "current_monitor") {
    return monitor_json(gdk_window != nullptr ? gdk_display_get_monitor_at_window(display, gdk_window)
                                              : nullptr);
  }
  if (what == "primary_monitor") return monitor_json(gdk_display_get_primary_monitor(display));
  if (what == "available_monitors") {
    Json monitors = Json::array();
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      monitors.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    }
    return monitors;
  }
  throw CommandError("unknown window query '" + what + "'");
}

void GtkPlatform::serve(WebKitURISchemeRequest* request) {
  const std::string_view path = webkit_uri_scheme_request_get_path(request);
  if (path.starts_with(kTicketPath)) {
    serve_ticket(request, path.substr(kTicketPath.size()));
  } else {
    serve_bundle(request);
  }
}

// Answers a bundle request; the decompression runs on a GLib worker thread.
void GtkPlatform::serve_bundle(WebKitURISchemeRequest* request) const {
  struct Job {
    const Bundle* bundle;
    std::string path;
    BundleResponse response;
    std::string error;
  };
  auto job = std::make_unique<Job>(Job{bundle_, webkit_uri_scheme_request_get_path(request), {}, {}});
  GObjectPtr<GTask> task(g_task_new(
      request, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        auto* req = WEBKIT_URI_SCHEME_REQUEST(source);
        auto* done = static_cast<Job*>(g_task_propagate_pointer(G_TASK(result), nullptr));
        const std::unique_ptr<Job> owned(done);
        if (!done->error.empty()) {
          GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, done->error.c_str());
          webkit_uri_scheme_request_finish_error(req, error);
          g_error_free(error);
          return;
        }
        respond(req, 200, done->response.content_type, std::move(done->response.body));
      },
      nullptr));
  g_task_set_task_data(task.get(), job.release(), nullptr);
  g_task_run_in_thread(task.get(), [](GTask* t, gpointer, gpointer data, GCancellable*) {
    auto* work = static_cast<Job*>(data);
    try {
      work->response = work->bundle->serve(work->path);
    } catch (const std::exception& e) {
      work->error = e.what();
    }
    g_task_return_pointer(t, work, nullptr);
  });
}

// A body travelling apart from its message: a read's bytes (GET) or a
// write's body (POST). The ticket is taken on first use, right or wrong.
void GtkPlatform::serve_ticket(WebKitURISchemeRequest* request, std::string_view ticket) {
  const auto it = tickets_.find(ticket);
  if (it == tickets_.end() || webkit_uri_scheme_request_get_web_view(request) != view_) {
    respond_text(request, 404, "unknown or expired bridge ticket");
    return;
  }
  auto entry = std::move(it->second);
  tickets_.erase(it);
  const std::string_view method = webkit_uri_scheme_request_get_http_method(request);
  if (auto* bytes = std::get_if<Bytes>(&entry)) {
    if (method != "GET") {
      respond_text(request, 405, "bytes are fetched with GET");
      return;
    }
    respond(request, 200, "application/octet-stream", std::move(*bytes));
    return;
  }
  if (method != "POST") {
    respond_text(request, 405, "a body is sent with POST");
    return;
  }
  receive_body(request, std::move(std::get<Upload>(entry)));
}

// Reads a write's body and runs the write. The body is already in this
// process (WebKit hands it over whole), so it is read on the main thread, in
// one piece of the announced size.
void GtkPlatform::receive_body(WebKitURISchemeRequest* request, Upload upload) {
  Bytes body(upload.size + 1);  // one more byte shows a body longer than announced
  gsize read = 0;
  GError* error = nullptr;
  if (GObjectPtr<GInputStream> stream{webkit_uri_scheme_request_get_http_body(request)}) {
    if (g_input_stream_read_all(stream.get(), body.data(), body.size(), &read, nullptr, &error) == FALSE) {
      const std::string message = error != nullptr ? error->message : "unknown error";
      g_clear_error(&error);
      respond_text(request, 400, "the body could not be read: " + message);
      return;
    }
  }
  if (read != upload.size) {
    respond_text(request, 400,
                 "body of " + std::to_string(read) + " bytes, " + std::to_string(upload.size) + " announced");
    return;
  }
  body.resize(read);
  upload.request.body = std::move(body);
  ++in_flight_;
  const std::shared_ptr<WebKitURISchemeRequest> pending(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
                                                        GObjectUnref{});
  dispatch(std::move(upload.request), std::move(upload.caller), std::move(upload.id),
           respond_on_main([this, pending](const std::string& text) {
             respond_text(pending.get(), 200, text);
             --in_flight_;
           }));
}

// Called on the main thread. The answer given to the returned function, on
// any thread, reaches `give` on the main thread.
GtkPlatform::Respond GtkPlatform::respond_on_main(Give give) {
  const std::uint64_t number = next_awaiting_++;
  awaiting_.emplace(number, std::move(give));
  return [this, number](std::string text) {
    auto deliver = [this, number, text = std::move(text)] {
      const auto found = awaiting_.find(number);
      if (found == awaiting_.end()) return;
      const Give give = std::move(found->second);
      awaiting_.erase(found);
      give(text);
    };
    // Refusals and tickets are answered at once, without another turn of the loop.
    if (g_main_context_is_owner(g_main_context_default()) != FALSE) {
      deliver();
    } else {
      post_to_main(std::move(deliver));
    }
  };
}

std::string GtkPlatform::add_ticket(std::variant<Upload, Bytes> entry) {
  std::string ticket = random_ticket();
  tickets_.emplace(ticket, std::move(entry));
  // Unclaimed bodies do not stay: a page that never comes for them (it was
  // closed or reloaded) gives the memory back after a while.
  struct Expiry {
    GtkPlatform* platform;
    std::string ticket;
  };
  g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, kTicketSeconds,
      +[](gpointer data) -> gboolean {
        const auto* expiry = static_cast<Expiry*>(data);
        expiry->platform->tickets_.erase(expiry->ticket);
        return G_SOURCE_REMOVE;
      },
      std::make_unique<Expiry>(Expiry{this, ticket}).release(),
      +[](gpointer data) { std::unique_ptr<Expiry>(static_cast<Expiry*>(data)); });
  return ticket;
}

// Runs one command; a read's bytes are answered with a download ticket.
void GtkPlatform::dispatch(Request request, Caller caller, Json id, Respond done) {
  bridge_(BridgeCall{
      std::move(request), std::move(caller),
      [this](std::uint64_t channel, const Json& payload) { send_channel_message(channel, payload); },
      [this, id = std::move(id), done = std::move(done)](Outcome outcome) {
        if (!outcome.ok || !std::holds_alternative<Bytes>(outcome.reply)) {
          done(wire::answer(id, outcome));
          return;
        }
        post_to_main([this, id, done, bytes = std::move(std::get<Bytes>(outcome.reply))]() mutable {
          done(wire::answer_ticket(id, "download", add_ticket(std::move(bytes))));
        });
      }});
}

void GtkPlatform::send_channel_message(std::uint64_t channel, const Json& payload) const {
  std::string script = "window.__QUILLMERE__ && window.__QUILLMERE__.__deliver(" + std::to_string(channel) +
                       ", " + payload.dump(-1, ' ', false, Json::error_handler_t::replace) + ");";
  post_to_main([view = view_, script = std::move(script)] {
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
  });
}

void GtkPlatform::on_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  const std::shared_ptr<JSCContext> context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))),
                                            GObjectUnref{});
  const std::shared_ptr<WebKitScriptMessageReply> held(webkit_script_message_reply_ref(reply),
                                                       &webkit_script_message_reply_unref);
  ++in_flight_;
  last_message_us_ = g_get_monotonic_time();
  Respond answer = respond_on_main([this, context, held](const std::string& text) {
    const GObjectPtr<JSCValue> result(jsc_value_new_string(context.get(), text.c_str()));
    webkit_script_message_reply_return_value(held.get(), result.get());
    --in_flight_;
  });

  const GCharPtr text(jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr);
  wire::Message message;
  try {
    if (!text) throw wire::MessageError(nullptr, "a bridge message is text");
    message = wire::parse_message(text.get());
  } catch (const wire::MessageError& e) {
    answer(wire::answer(e.id, Outcome{false, Json(), e.what()}));
    return;
  }
  const char* uri = webkit_web_view_get_uri(view_);
  Caller caller{window_label_, uri != nullptr ? uri : ""};
  if (message.upload) {
    const std::uint64_t size = *message.upload;
    answer(wire::answer_ticket(
        message.id, "upload",
        add_ticket(Upload{message.id, std::move(message.request), std::move(caller), size})));
    return;
  }
  dispatch(std::move(message.request), std::move(caller), std::move(message.id), std::move(answer));
}

void GtkPlatform::on_download(WebKitDownload* download) const {
  g_signal_connect(download, "decide-destination",
                   G_CALLBACK(+[](WebKitDownload* d, gchar* suggested, gpointer self) -> gboolean {
                     const auto* platform = static_cast<const GtkPlatform*>(self);
                     try {
                       const auto folder = platform->dirs_.downloads();
                       std::filesystem::create_directories(folder);
                       const auto target =
                           unique_download_path(folder, suggested != nullptr ? suggested : "");
                       const GCharPtr uri(g_filename_to_uri(target.c_str(), nullptr, nullptr));
                       webkit_download_set_allow_overwrite(d, FALSE);
                       webkit_download_set_destination(d, uri.get());
                     } catch (const std::exception& e) {
                       std::cerr << "Download refused: " << e.what() << '\n';
                       webkit_download_cancel(d);
                     }
                     return TRUE;
                   }),
                   const_cast<GtkPlatform*>(this));
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, gpointer) {
                     std::cerr << "Download failed: " << (error != nullptr ? error->message : "") << '\n';
                   }),
                   nullptr);
}

// The first click closes in stages; a click while they run closes at once.
void GtkPlatform::close_gracefully() {
  if (close_stage_ != CloseStage::open) {
    gtk_widget_destroy(window_);
    return;
  }
  page_asking_ = false;
  run_close_handlers();
}

// A page cannot tell a closing window from a reload, so it is told: its close
// handlers run before it unloads, while it is whole. The wait ends when they
// are done, when the web process stops answering, or after a bound.
void GtkPlatform::run_close_handlers() {
  close_stage_ = CloseStage::page_handlers;
  close_started_us_ = g_get_monotonic_time();
  webkit_web_view_call_async_javascript_function(
      view_, "return await window.__QUILLMERE__?.__closing?.();", -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer self) {
        auto* platform = static_cast<GtkPlatform*>(self);
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (error != nullptr) {
          std::cerr << "The page's close handlers did not finish: " << error->message << '\n';
          g_error_free(error);
        }
        const bool stay = value != nullptr && page_asks_to_stay(value);
        if (value != nullptr) g_object_unref(value);
        // The writer chose to keep the window (a close backup failed, say):
        // the next click starts the close again.
        if (stay && platform->close_stage_ == CloseStage::page_handlers) {
          platform->close_stage_ = CloseStage::open;
          return;
        }
        platform->unload_page();
      },
      this);
  constexpr guint kPollMs = 250;
  g_timeout_add(
      kPollMs,
      +[](gpointer self) -> gboolean {
        constexpr gint64 kCloseHandlersUs = 30'000'000;
        auto* platform = static_cast<GtkPlatform*>(self);
        if (platform->window_ == nullptr || platform->close_stage_ != CloseStage::page_handlers) {
          return G_SOURCE_REMOVE;
        }
        if (webkit_web_view_get_is_web_process_responsive(platform->view_) != FALSE &&
            g_get_monotonic_time() - platform->close_started_us_ < kCloseHandlersUs) {
          return G_SOURCE_CONTINUE;
        }
        platform->unload_page();
        return G_SOURCE_REMOVE;
      },
      this);
}

void GtkPlatform::unload_page() {
  if (window_ == nullptr || close_stage_ != CloseStage::page_handlers) return;
  close_stage_ = CloseStage::unloading;
  webkit_web_view_try_close(view_);
  // A page that does not answer (a hung web process) must not keep the window;
  // a page that asked the writer has answered, and the writer decides.
  g_timeout_add_seconds(
      3,
      +[](gpointer self) -> gboolean {
        auto* platform = static_cast<GtkPlatform*>(self);
        if (platform->window_ != nullptr && !platform->page_asking_) gtk_widget_destroy(platform->window_);
        return G_SOURCE_REMOVE;
      },
      this);
}

// The page has run its unload handlers. Their writes are commands already
// sent, and each may chain one more; the window goes once none has been in
// flight for a short while.
void GtkPlatform::on_page_closed() {
  constexpr guint kPollMs = 50;
  g_timeout_add(
      kPollMs,
      +[](gpointer self) -> gboolean {
        constexpr gint64 kQuietUs = 300'000;
        auto* platform = static_cast<GtkPlatform*>(self);
        if (platform->window_ == nullptr) return G_SOURCE_REMOVE;
        if (platform->in_flight_ > 0 || g_get_monotonic_time() - platform->last_message_us_ < kQuietUs) {
          return G_SOURCE_CONTINUE;
        }
        gtk_widget_destroy(platform->window_);
        return G_SOURCE_REMOVE;
      },
      this);
}

std::string GtkPlatform::run(const Identity& identity, const WindowConfig& window_spec, const Bundle& bundle,
                             BridgeHandler bridge) {
  bundle_ = &bundle;
  bridge_ = std::move(bridge);
  window_label_ = window_spec.label;
  dirs_ = Dirs(identity.identifier);

  WebKitWebContext* context = webkit_web_context_get_default();
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  const std::string scheme(kScheme);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(),
      +[](WebKitURISchemeRequest* request, gpointer self) {
        static_cast<GtkPlatform*>(self)->serve(request);
      },
      this, nullptr);
  g_signal_connect(context, "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer self) {
                     static_cast<GtkPlatform*>(self)->on_download(download);
                   }),
                   this);

  // Spell checking stays off until an editor asks for it (load_spelling).

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string own_pages = scheme + "://" + std::string(kSchemeHost) + "/*";
  const char* allow_list[] = {own_pages.c_str(), nullptr};
  // Both scripts go into the top frame of the app's own pages only: the
  // page's bridge in the page's world, its relay in the bridge's own world.
  for (WebKitUserScript* script :
       {webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr),
        webkit_user_script_new_for_world(kRelayScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld,
                                         allow_list, nullptr)}) {
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  if (webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler,
                                                                             kBridgeWorld) == FALSE) {
    return "the bridge's message handler cannot be registered";
  }
  g_signal_connect(content, "script-message-with-reply-received::quillmere",
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer self) -> gboolean {
                     static_cast<GtkPlatform*>(self)->on_message(value, reply);
                     return TRUE;
                   }),
                   this);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                       content, "is-controlled-by-automation", options_.automation, nullptr));
  g_object_unref(content);  // the view holds it
  if (view_ == nullptr) return "the web view cannot be created";

  // The program has one window: requests for new ones are declined.
  g_signal_connect(view_, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) {
                     return static_cast<GtkWidget*>(nullptr);
                   }),
                   nullptr);

  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                       g_signal_connect(session, "create-web-view",
                                        G_CALLBACK(+[](WebKitAutomationSession*, gpointer view) {
                                          return static_cast<WebKitWebView*>(view);
                                        }),
                                        static_cast<GtkPlatform*>(self)->view_);
                     }),
                     this);
  }

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (window_ == nullptr) return "the main window cannot be created";
  gtk_window_set_title(GTK_WINDOW(window_), window_spec.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), static_cast<int>(window_spec.width),
                              static_cast<int>(window_spec.height));
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  try {
    memory_.attach(GTK_WINDOW(window_), window_state_file(dirs_.app_config()));
  } catch (const CommandError& e) {
    std::cerr << "The window's size and place are not remembered: " << e.what() << '\n';
  }
  // The window's close button asks the page first, so it can write what is
  // still pending (unload handlers); a second click closes at once.
  g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<GtkPlatform*>(self)->close_gracefully();
                     return TRUE;
                   }),
                   this);
  // A page with text it could not store asks before it goes. Leaving closes
  // the page (the signal below); staying keeps the window, and the next click
  // asks again instead of closing at once.
  g_signal_connect(view_, "script-dialog",
                   G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) -> gboolean {
                     if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
                       auto* platform = static_cast<GtkPlatform*>(self);
                       platform->page_asking_ = true;
                       platform->close_stage_ = CloseStage::open;
                     }
                     return FALSE;
                   }),
                   this);
  g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                     static_cast<GtkPlatform*>(self)->on_page_closed();
                   }),
                   this);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* platform = static_cast<GtkPlatform*>(self);
                     platform->window_ = nullptr;
                     gtk_main_quit();
                   }),
                   this);

  const std::string start = scheme + "://" + std::string(kSchemeHost) + "/" + window_spec.url;
  webkit_web_view_load_uri(view_, start.c_str());
  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  gtk_main();
  return {};
}

}  // namespace
}  // namespace gtk

std::unique_ptr<Platform> create_platform(PlatformOptions options) {
  int argc = 0;
  char** argv = nullptr;
  if (gtk_init_check(&argc, &argv) == FALSE) return nullptr;
  return std::make_unique<gtk::GtkPlatform>(std::move(options));
}

}  // namespace qm::platform
