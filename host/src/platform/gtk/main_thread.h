#pragma once

#include <glib.h>

#include <functional>
#include <future>
#include <memory>

namespace qm::platform::gtk {

// Runs `task` on the GTK main loop without waiting for it.
inline void post_to_main(std::function<void()> task) {
  using Task = std::function<void()>;
  auto boxed = std::make_unique<Task>(std::move(task));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Task*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed.release(), [](gpointer data) { std::unique_ptr<Task>{static_cast<Task*>(data)}; });
}

// Runs `task` on the GTK main loop and waits for its result (or exception).
template <typename T>
T run_on_main(std::function<T()> task) {
  if (g_main_context_is_owner(g_main_context_default())) return task();
  auto promise = std::make_shared<std::promise<T>>();
  std::future<T> result = promise->get_future();
  post_to_main([promise, task = std::move(task)] {
    try {
      if constexpr (std::is_void_v<T>) {
        task();
        promise->set_value();
      } else {
        promise->set_value(task());
      }
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  return result.get();
}

}  // namespace qm::platform::gtk
