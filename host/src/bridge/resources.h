/*
 * Hands out numeric ids for shared native objects and looks them up again, with one mutex guarding
 * both the counter and the map.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace qm {

// Native objects kept alive between commands, addressed by a resource id.
class ResourceTable {
 public:
  std::uint32_t add(std::shared_ptr<void> resource) {
    const std::lock_guard lock(mutex_);
    const std::uint32_t rid = next_++;
    resources_.emplace(rid, std::move(resource));
    return rid;
  }

  // T must match the type given to add(): the cast from void is unchecked. The returned pointer
  // keeps the object alive even if close() removes its entry meanwhile.
  template <typename T>
  std::shared_ptr<T> get(std::uint32_t rid) const {
    const std::lock_guard lock(mutex_);
    const auto it = resources_.find(rid);
    return it == resources_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

  bool close(std::uint32_t rid) {
    const std::lock_guard lock(mutex_);
    return resources_.erase(rid) == 1;
  }

 private:
  mutable std::mutex mutex_;
  std::uint32_t next_ = 1;
  std::map<std::uint32_t, std::shared_ptr<void>> resources_;
};

}  // namespace qm
