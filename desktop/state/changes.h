// Native change notices: what one module tells the modules above it without calling them, so
// that for example the tray relabels its menu when the float is shown or the language changes,
// and neither the float nor the settings know the tray exists. AppState holds one list.
// Listeners are added while the program is built; any thread may notify, and listeners run on
// the notifying thread with no AppState lock held by the list.
#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace kestro {

enum class StateChange {
  kFloatShown,
  kFloatHidden,
  kFloatEnabled,  // the float feature was switched on or off
  kLanguage,
};

class ChangeListeners {
 public:
  using Listener = std::function<void(StateChange)>;

  // `listener` must stay valid for as long as anything may notify (the runtime's lifetime).
  void add(Listener listener) {
    std::lock_guard lock(mutex_);
    listeners_.push_back(std::move(listener));
  }

  // Runs every listener with `change`, in the order they were added. Called without any
  // AppState lock held, as listeners may take them.
  void notify(StateChange change) {
    std::vector<Listener> copy;
    {
      std::lock_guard lock(mutex_);
      copy = listeners_;
    }
    for (const Listener& listener : copy) listener(change);
  }

 private:
  std::mutex mutex_;
  std::vector<Listener> listeners_;
};

}  // namespace kestro
