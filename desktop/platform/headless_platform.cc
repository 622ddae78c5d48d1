/*
 * Implements the platform interface entirely in memory, so tests can drive the program without a
 * display and read back what it asked for. Each platform call appends a text line to calls_
 * through enter(). If fail() registered an error for that operation, the call returns that error
 * instead of acting. Windows live in windows_ keyed by label, each with a client rect, flags and a
 * focus token, while foreground_ and foreign_ model focus. Inbound methods such as
 * user_moves_window play the user's part by calling the listener after mutex_ is released. run,
 * post and quit form a separate event loop guarded by loop_mutex_ and loop_wake_.
 */
#include "desktop/platform/headless_platform.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestro {

namespace {

// Renders a bool as the word used in logged call lines, e.g. "set_always_on_top main true".
std::string flag(bool value) {
  return value ? "true" : "false";
}

// Formats a rect as "x y width height" for the move_to_client_rect log line; Rect{10, 20, 800,
// 600} gives "10 20 800 600".
std::string rect_text(const Rect& r) {
  return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
         std::to_string(r.height);
}

// Rounds to the nearest physical pixel, with halves going away from zero: 800 at scale 1.25 gives
// 1000, and 101 at 1.5 gives 151.5, which rounds to 152.
std::int32_t physical(double logical, double scale) {
  return static_cast<std::int32_t>(std::lround(logical * scale));
}

}  // namespace

// The final false is the current flag, which monitors() recomputes on every query, so its value
// here only matters inside monitors_.
HeadlessPlatform::HeadlessPlatform() {
  // One ordinary screen with a 40-pixel panel at the bottom.
  monitors_.push_back(Monitor{Rect{0, 0, 1920, 1080}, Rect{0, 0, 1920, 1040}, 1.0, false});
}

// ---- Test controls ------------------------------------------------------------------------

void HeadlessPlatform::fail(const std::string& operation, const std::string& error) {
  // The stored error is returned by every later call of this operation until clear_failures(); a
  // second fail() for the same operation replaces the text.
  std::lock_guard lock(mutex_);
  failures_[operation] = error;
}

void HeadlessPlatform::clear_failures() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

std::vector<std::string> HeadlessPlatform::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<std::string> HeadlessPlatform::take_calls() {
  std::lock_guard lock(mutex_);
  // Returns the log and empties it, so a test can check only the calls made since its last take.
  return std::exchange(calls_, {});
}

std::optional<HeadlessPlatform::Window> HeadlessPlatform::window(const std::string& label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  // Returns a copy, which stays readable after the lock is released and later calls change the
  // window.
  return it->second;
}

void HeadlessPlatform::set_monitors(std::vector<Monitor> monitors) {
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}

void HeadlessPlatform::set_scale(double scale) {
  std::lock_guard lock(mutex_);
  scale_ = scale;
}

void HeadlessPlatform::set_page_zoom(double zoom) {
  std::lock_guard lock(mutex_);
  page_zoom_ = zoom;
}

void HeadlessPlatform::set_foreign_foreground(const FocusToken& token, bool covers_monitor) {
  std::lock_guard lock(mutex_);
  // A token that already belongs to one of the program's windows or to foreign_ is not added
  // again, so close_foreign removes it in one step. Either way, give_focus and focus_target_exists
  // accept it afterwards.
  if (!token_known(token)) foreign_.push_back(token);
  // The middle false marks the foreground as not one of the program's own windows; focus_window
  // and give_focus set it to true for those.
  foreground_ = ForegroundWindow{token, false, covers_monitor};
}

void HeadlessPlatform::close_foreign(const FocusToken& token) {
  std::lock_guard lock(mutex_);
  std::erase(foreign_, token);
  // Clears the foreground only if it was this token, so foreground_window() never reports a closed
  // foreign window.
  if (foreground_ && foreground_->token == token) foreground_.reset();
}

void HeadlessPlatform::set_shortcut_taken(bool taken) {
  // Taken maps to kTaken and not-taken maps to kActive; use set_shortcut_answer to make
  // register_shortcut return kPending.
  set_shortcut_answer(taken ? ShortcutStatus::kTaken : ShortcutStatus::kActive);
}

void HeadlessPlatform::set_shortcut_answer(ShortcutStatus answer) {
  std::lock_guard lock(mutex_);
  shortcut_answer_ = answer;
}

bool HeadlessPlatform::shortcut_registered() const {
  std::lock_guard lock(mutex_);
  return shortcut_registered_;
}

void HeadlessPlatform::set_other_instance_silent(bool silent) {
  std::lock_guard lock(mutex_);
  // When silent, a running other instance makes claim_instance return kUnanswered instead of
  // handing arguments over.
  other_instance_silent_ = silent;
}

void HeadlessPlatform::set_notifications_blocked(NotificationBlock blocked) {
  std::lock_guard lock(mutex_);
  notifications_blocked_ = blocked;
}

std::vector<Notification> HeadlessPlatform::notifications() const {
  std::lock_guard lock(mutex_);
  return notifications_;
}

void HeadlessPlatform::set_autostart(bool enabled) {
  std::lock_guard lock(mutex_);
  autostart_ = enabled;
}

void HeadlessPlatform::set_locale(std::string locale) {
  std::lock_guard lock(mutex_);
  locale_ = std::move(locale);
}

void HeadlessPlatform::set_system_dark(std::optional<bool> dark) {
  std::lock_guard lock(mutex_);
  system_dark_ = dark;
}

std::vector<TrayMenuItem> HeadlessPlatform::tray_menu() const {
  std::lock_guard lock(mutex_);
  return tray_menu_;
}

bool HeadlessPlatform::tray_created() const {
  std::lock_guard lock(mutex_);
  return tray_created_;
}

void HeadlessPlatform::set_glass_supported(bool supported) {
  std::lock_guard lock(mutex_);
  glass_supported_ = supported;
}

void HeadlessPlatform::set_other_instance(bool running) {
  std::lock_guard lock(mutex_);
  other_instance_ = running;
}

std::vector<std::vector<std::string>> HeadlessPlatform::handed_over() const {
  std::lock_guard lock(mutex_);
  return handed_over_;
}

std::vector<std::string> HeadlessPlatform::startup_errors() const {
  std::lock_guard lock(mutex_);
  return startup_errors_;
}

std::vector<std::string> HeadlessPlatform::broadcast_events() const {
  std::lock_guard lock(mutex_);
  return broadcast_events_;
}

std::optional<int> HeadlessPlatform::quit_code() const {
  std::lock_guard lock(loop_mutex_);
  // run() clears quit_code_ when it returns and keeps the code in last_quit_code_. A quit that
  // run() has not consumed yet takes precedence over it.
  return quit_code_ ? quit_code_ : last_quit_code_;
}

// Runs queued tasks on the calling thread instead of run(). The queue is swapped out under the
// lock so tasks run without loop_mutex_ held; anything they post() waits for the next call.
void HeadlessPlatform::run_posted() {
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard lock(loop_mutex_);
    tasks.swap(tasks_);
  }
  for (auto& task : tasks) task();
}

// ---- Inbound ----------------------------------------------------------------------------------

std::future<HeadlessPlatform::PageAnswer> HeadlessPlatform::send_page_message(
    std::string_view label, std::string command, std::string args_json) {
  // The promise is shared so the reply callback can outlive this call. The future becomes ready
  // whenever the listener answers, which may be after this method returns.
  auto promise = std::make_shared<std::promise<PageAnswer>>();
  std::future<PageAnswer> answer = promise->get_future();
  PageReply reply([promise](bool ok, std::string text) {
    promise->set_value(PageAnswer{ok, std::move(text)});
  });
  if (PlatformListener* target = listener()) {
    target->page_message(label, std::move(command), std::move(args_json), reply);
  } else {
    // Without a listener the message is rejected at once, so the caller still gets an answer.
    reply.reject("the program is not ready");
  }
  return answer;
}

std::shared_ptr<StartRecord> HeadlessPlatform::page_loads(std::string_view label) {
  PlatformListener* target = listener();
  // Returns null when no listener is set.
  return target ? target->page_loading(label) : nullptr;
}

void HeadlessPlatform::user_moves_window(std::string_view label, const Rect& rect) {
  // Mirrors move_to_client_rect without logging or failure injection; an unknown label is ignored.
  // Moving {0,0,800,600} to {100,50,800,600} sends only window_moved, while changing either size
  // also sends window_resized.
  bool resized = false;
  {
    std::lock_guard lock(mutex_);
    Window* window = find(label);
    if (!window) return;
    resized = window->client.width != rect.width || window->client.height != rect.height;
    window->client = rect;
  }
  if (PlatformListener* target = listener()) {
    target->window_moved(label);
    if (resized) target->window_resized(label);
  }
}

bool HeadlessPlatform::user_closes_window(std::string_view label) {
  {
    std::lock_guard lock(mutex_);
    // Returns false for an unknown label without asking the listener.
    if (!find(label)) return false;
  }
  PlatformListener* target = listener();
  // The listener may veto the close; without a listener the window always closes.
  if (target && !target->close_requested(label)) return false;
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(label);
    // The window may already be gone because the listener closed it while handling
    // close_requested. That still counts as closed, but window_closed is not sent a second time.
    if (it == windows_.end()) return true;
    // The foreground is dropped with its window, so foreground_window() never reports a token of a
    // removed window.
    if (foreground_ && foreground_->token == it->second.token) foreground_.reset();
    windows_.erase(it);
  }
  if (target) target->window_closed(label);
  return true;
}

bool HeadlessPlatform::click_tray() {
  PlatformListener* target = listener();
  // Tray events are only delivered after create_tray has succeeded and while a listener is set;
  // otherwise the click is reported as not delivered.
  if (!tray_created() || !target) return false;
  target->tray_clicked();
  return true;
}

bool HeadlessPlatform::choose_tray_item(std::string_view item_id) {
  PlatformListener* target = listener();
  if (!tray_created() || !target) return false;
  target->tray_item_chosen(item_id);
  return true;
}

bool HeadlessPlatform::press_shortcut() {
  PlatformListener* target = listener();
  // Only a registered shortcut can be pressed; a pending one cannot.
  if (!shortcut_registered() || !target) return false;
  target->shortcut_pressed();
  return true;
}

// Completes a registration that register_shortcut left pending. kActive marks the shortcut
// registered, and any other status leaves it unregistered. Returns false when nothing is pending
// or no listener is set.
bool HeadlessPlatform::settle_shortcut(ShortcutStatus status) {
  PlatformListener* target = listener();
  {
    std::lock_guard lock(mutex_);
    if (!shortcut_pending_ || !target) return false;
    shortcut_pending_ = false;
    shortcut_registered_ = status == ShortcutStatus::kActive;
  }
  target->shortcut_status_changed(status);
  return true;
}

bool HeadlessPlatform::set_tray_host(bool present) {
  PlatformListener* target = listener();
  if (!tray_created() || !target) return false;
  target->tray_host_changed(present);
  return true;
}

bool HeadlessPlatform::click_notification(std::uint64_t id) {
  PlatformListener* target = listener();
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(notifications_.begin(), notifications_.end(),
                           [id](const Notification& n) { return n.id == id; });
    // Only ids of notifications that were shown can be clicked.
    if (it == notifications_.end() || !target) return false;
  }
  target->notification_clicked(id);
  return true;
}

void HeadlessPlatform::second_launch(std::vector<std::string> args) {
  if (PlatformListener* target = listener()) target->second_launch(std::move(args));
}

// ---- Event loop and process -----------------------------------------------------------------

void HeadlessPlatform::set_listener(PlatformListener* listener) {
  std::lock_guard lock(mutex_);
  listener_ = listener;
}

// Waits on loop_wake_ until a quit or a task arrives, then runs tasks one at a time in post order
// with loop_mutex_ released, so a task can post or quit.
int HeadlessPlatform::run() {
  std::unique_lock lock(loop_mutex_);
  for (;;) {
    loop_wake_.wait(lock, [this] { return quit_code_ || !tasks_.empty(); });
    // A quit wins over queued tasks, which are discarded. The code is moved to last_quit_code_, so
    // a later run() starts without a pending quit.
    if (quit_code_) {
      tasks_.clear();
      last_quit_code_ = quit_code_;
      return *std::exchange(quit_code_, std::nullopt);
    }
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

void HeadlessPlatform::quit(int exit_code) {
  {
    std::lock_guard lock(loop_mutex_);
    // The first exit code wins: quit(1) followed by quit(0) makes run() return 1.
    if (!quit_code_) quit_code_ = exit_code;
  }
  loop_wake_.notify_all();
}

void HeadlessPlatform::post(std::function<void()> task) {
  {
    std::lock_guard lock(loop_mutex_);
    tasks_.push_back(std::move(task));
  }
  loop_wake_.notify_all();
}

Result<InstanceRole, std::string> HeadlessPlatform::claim_instance(
    const std::vector<std::string>& args) {
  std::lock_guard lock(mutex_);
  // The arguments are logged by operation name only; handed_over() keeps them.
  if (auto error = enter("claim_instance", "claim_instance")) return unexpected(*error);
  // No other instance means this one is primary. Otherwise the arguments go to the other instance
  // unless it is set to be silent.
  if (!other_instance_) return InstanceRole::kPrimary;
  if (other_instance_silent_) return InstanceRole::kUnanswered;
  handed_over_.push_back(args);
  return InstanceRole::kHandedOver;
}

void HeadlessPlatform::show_startup_error(std::string_view text) {
  std::lock_guard lock(mutex_);
  // The failure result is ignored: the error text is logged and recorded even when a failure is
  // registered.
  enter("show_startup_error", "show_startup_error " + std::string(text));
  startup_errors_.emplace_back(text);
}

bool HeadlessPlatform::glass_supported() {
  std::lock_guard lock(mutex_);
  // A registered failure reads as unsupported.
  if (enter("glass_supported", "glass_supported")) return false;
  return glass_supported_;
}

void HeadlessPlatform::broadcast_event(std::string_view name) {
  // Kept apart from calls(): events accompany most commands and would drown the window calls.
  std::lock_guard lock(mutex_);
  broadcast_events_.emplace_back(name);
}

// ---- Helpers --------------------------------------------------------------------------------

std::optional<std::string> HeadlessPlatform::enter(const std::string& operation,
                                                   const std::string& line) {
  // Every platform call logs its line before failures_ is checked, so failed calls appear in
  // calls() too. Callers must hold mutex_, since enter() takes no lock.
  calls_.push_back(line);
  auto it = failures_.find(operation);
  if (it == failures_.end()) return std::nullopt;
  return it->second;
}

HeadlessPlatform::Window* HeadlessPlatform::find(std::string_view label) {
  // The caller must hold mutex_.
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : &it->second;
}

bool HeadlessPlatform::token_known(const FocusToken& token) const {
  // Searches the program's windows first, then foreign_; the caller must hold mutex_.
  for (const auto& [label, window] : windows_) {
    if (window.token == token) return true;
  }
  return std::find(foreign_.begin(), foreign_.end(), token) != foreign_.end();
}

PlatformListener* HeadlessPlatform::listener() const {
  // Takes mutex_ itself, so code that already holds mutex_ reads listener_ directly instead.
  std::lock_guard lock(mutex_);
  return listener_;
}

PlatformResult HeadlessPlatform::on_window(const std::string& operation, std::string_view label,
                                           const std::string& detail, void (*change)(Window&, bool),
                                           bool value) {
  // Shared path for one-field changes: it logs "operation label [detail]", checks for a failure,
  // then applies change with value. Callers pass capture-free lambdas, which convert to the
  // function pointer.
  std::lock_guard lock(mutex_);
  std::string line = operation + " " + std::string(label);
  if (!detail.empty()) line += " " + detail;
  if (auto error = enter(operation, line)) return unexpected(*error);
  Window* window = find(label);
  if (!window) return unexpected("no window labelled " + std::string(label));
  change(*window, value);
  return {};
}

// ---- Windows ----------------------------------------------------------------------------------

PlatformResult HeadlessPlatform::create_window(const WindowSpec& spec) {
  std::lock_guard lock(mutex_);
  // The failure check comes before the duplicate check, so an injected failure hides a duplicate
  // label.
  if (auto error = enter("create_window", "create_window " + spec.label)) {
    return unexpected(*error);
  }
  if (find(spec.label)) return unexpected("a window labelled " + spec.label + " already exists");
  Window window;
  window.spec = spec;
  window.background_rgb = spec.background_rgb;
  // The counter is never reset, so a window closed and created again under the same label gets a
  // new token.
  window.token = FocusToken{"headless:" + std::to_string(next_window_++)};
  window.always_on_top = spec.always_on_top;
  window.focusable = spec.focusable;
  window.scale = scale_;
  // The client area starts at the origin, sized in physical pixels at the current scale; 800x600
  // at scale 1.5 gives 1200x900.
  window.client = Rect{0, 0, physical(spec.width, scale_), physical(spec.height, scale_)};
  windows_.emplace(spec.label, std::move(window));
  return {};
}

bool HeadlessPlatform::window_exists(std::string_view label) {
  std::lock_guard lock(mutex_);
  // A failure reads as the window not existing.
  if (enter("window_exists", "window_exists " + std::string(label))) return false;
  return find(label) != nullptr;
}

Result<bool, std::string> HeadlessPlatform::window_visible(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (auto error = enter("window_visible", "window_visible " + std::string(label))) {
    return unexpected(*error);
  }
  Window* window = find(label);
  if (!window) return unexpected("no window labelled " + std::string(label));
  return window->visible;
}

PlatformResult HeadlessPlatform::show_window(std::string_view label) {
  return on_window(
      "show_window", label, "", [](Window& w, bool) { w.visible = true; }, true);
}

PlatformResult HeadlessPlatform::show_window_without_focus(std::string_view label) {
  // Behaves exactly like show_window here and leaves the foreground alone; only the logged line
  // differs.
  return on_window(
      "show_window_without_focus", label, "", [](Window& w, bool) { w.visible = true; }, true);
}

PlatformResult HeadlessPlatform::hide_window(std::string_view label) {
  return on_window(
      "hide_window", label, "", [](Window& w, bool) { w.visible = false; }, false);
}

PlatformResult HeadlessPlatform::unminimize_window(std::string_view label) {
  return on_window(
      "unminimize_window", label, "", [](Window& w, bool) { w.minimized = false; }, false);
}

PlatformResult HeadlessPlatform::focus_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (auto error = enter("focus_window", "focus_window " + std::string(label))) {
    return unexpected(*error);
  }
  Window* window = find(label);
  if (!window) return unexpected("no window labelled " + std::string(label));
  // Makes the window the foreground and flags it as one of the program's own.
  foreground_ = ForegroundWindow{window->token, true, false};
  return {};
}

// Unlike user_closes_window, this does not ask the listener first; window_closed is sent after the
// lock is released.
PlatformResult HeadlessPlatform::close_window(std::string_view label) {
  PlatformListener* target = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (auto error = enter("close_window", "close_window " + std::string(label))) {
      return unexpected(*error);
    }
    auto it = windows_.find(label);
    if (it == windows_.end()) return unexpected("no window labelled " + std::string(label));
    if (foreground_ && foreground_->token == it->second.token) foreground_.reset();
    windows_.erase(it);
    // Read directly because listener() would take mutex_, which is already held here.
    target = listener_;
  }
  if (target) target->window_closed(label);
  return {};
}

PlatformResult HeadlessPlatform::set_always_on_top(std::string_view label, bool on_top) {
  return on_window(
      "set_always_on_top", label, flag(on_top), [](Window& w, bool v) { w.always_on_top = v; },
      on_top);
}

PlatformResult HeadlessPlatform::set_focusable(std::string_view label, bool focusable) {
  return on_window(
      "set_focusable", label, flag(focusable), [](Window& w, bool v) { w.focusable = v; },
      focusable);
}

std::optional<Rect> HeadlessPlatform::client_rect(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (enter("client_rect", "client_rect " + std::string(label))) return std::nullopt;
  Window* window = find(label);
  if (!window) return std::nullopt;
  return window->client;
}

PlatformResult HeadlessPlatform::move_to_client_rect(std::string_view label, const Rect& target) {
  PlatformListener* notify = nullptr;
  bool resized = false;
  {
    std::lock_guard lock(mutex_);
    std::string line = "move_to_client_rect " + std::string(label) + " " + rect_text(target);
    if (auto error = enter("move_to_client_rect", line)) return unexpected(*error);
    Window* window = find(label);
    if (!window) return unexpected("no window labelled " + std::string(label));
    // Resizes are detected against the old size before it is overwritten; a change in position
    // alone only counts as a move.
    resized = window->client.width != target.width || window->client.height != target.height;
    window->client = target;
    notify = listener_;
  }
  // A real window reports our own moves back as well; the listener must tell them apart.
  if (notify) {
    notify->window_moved(label);
    if (resized) notify->window_resized(label);
  }
  return {};
}

PlatformResult HeadlessPlatform::set_size_limits(std::string_view label, const SizeLimits& limits) {
  std::lock_guard lock(mutex_);
  // Limits are logged rounded to whole numbers, e.g. a min_width of 399.6 appears as "400".
  auto number = [](double v) { return std::to_string(std::lround(v)); };
  std::string line = "set_size_limits " + std::string(label) + " " + number(limits.min_width) +
                     " " + number(limits.max_width) + " " + number(limits.min_height) + " " +
                     number(limits.max_height);
  if (auto error = enter("set_size_limits", line)) return unexpected(*error);
  Window* window = find(label);
  if (!window) return unexpected("no window labelled " + std::string(label));
  window->limits = limits;
  return {};
}

std::optional<double> HeadlessPlatform::window_scale(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (enter("window_scale", "window_scale " + std::string(label))) return std::nullopt;
  Window* window = find(label);
  if (!window) return std::nullopt;
  return window->scale;
}

double HeadlessPlatform::page_zoom() {
  // Not logged: a reading, taken with every fit of the float.
  std::lock_guard lock(mutex_);
  return page_zoom_;
}

std::optional<FocusToken> HeadlessPlatform::focus_token(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (enter("focus_token", "focus_token " + std::string(label))) return std::nullopt;
  Window* window = find(label);
  if (!window) return std::nullopt;
  return window->token;
}

PlatformResult HeadlessPlatform::set_window_dark(std::string_view label, bool dark,
                                                 std::uint32_t background_rgb) {
  // The dark flag goes through on_window, and the background colour is stored in a second locked
  // step only if that succeeded.
  auto result = on_window(
      "set_window_dark", label, flag(dark), [](Window& w, bool v) { w.dark = v; }, dark);
  if (result) {
    std::lock_guard lock(mutex_);
    if (Window* window = find(label)) window->background_rgb = background_rgb;
  }
  return result;
}

// ---- Monitors and focus -------------------------------------------------------------------

std::vector<Monitor> HeadlessPlatform::monitors(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (enter("monitors", "monitors " + std::string(label))) return {};
  // Works on a copy, so the current flag is recomputed for each query and monitors_ is never
  // changed.
  std::vector<Monitor> result = monitors_;
  for (auto& monitor : result) monitor.current = false;
  if (Window* window = find(label)) {
    // The window is on the monitor that holds the centre of its client area.
    std::int64_t cx = window->client.x + window->client.width / 2;
    std::int64_t cy = window->client.y + window->client.height / 2;
    for (auto& monitor : result) {
      const Rect& b = monitor.bounds;
      // Bounds are half-open, so a centre exactly on a shared edge belongs to the right or lower
      // monitor. If no monitor holds the centre, none is marked current.
      if (cx >= b.x && cx < std::int64_t{b.x} + b.width && cy >= b.y &&
          cy < std::int64_t{b.y} + b.height) {
        monitor.current = true;
        break;
      }
    }
  }
  return result;
}

std::optional<ForegroundWindow> HeadlessPlatform::foreground_window() {
  std::lock_guard lock(mutex_);
  if (enter("foreground_window", "foreground_window")) return std::nullopt;
  return foreground_;
}

PlatformResult HeadlessPlatform::give_focus(const FocusToken& token) {
  std::lock_guard lock(mutex_);
  if (auto error = enter("give_focus", "give_focus " + token.value)) return unexpected(*error);
  // The program's own windows become the foreground flagged as own, and foreign tokens flagged as
  // not own; any other token is an error.
  for (const auto& [label, window] : windows_) {
    if (window.token == token) {
      foreground_ = ForegroundWindow{token, true, false};
      return {};
    }
  }
  if (std::find(foreign_.begin(), foreign_.end(), token) != foreign_.end()) {
    foreground_ = ForegroundWindow{token, false, false};
    return {};
  }
  return unexpected("no window for focus token " + token.value);
}

bool HeadlessPlatform::focus_target_exists(const FocusToken& token) {
  std::lock_guard lock(mutex_);
  if (enter("focus_target_exists", "focus_target_exists " + token.value)) return false;
  return token_known(token);
}

// ---- Tray, shortcut, notifications, autostart, environment ---------------------------------

PlatformResult HeadlessPlatform::create_tray(const std::string& tooltip,
                                             const std::vector<TrayMenuItem>& items) {
  std::lock_guard lock(mutex_);
  if (auto error = enter("create_tray", "create_tray " + tooltip)) return unexpected(*error);
  tray_created_ = true;
  tray_menu_ = items;
  return {};
}

PlatformResult HeadlessPlatform::set_tray_menu(const std::vector<TrayMenuItem>& items) {
  std::lock_guard lock(mutex_);
  std::string line = "set_tray_menu";
  // Entries with an empty id are logged as [-] and all others by label, e.g. "set_tray_menu [Open]
  // [-] [Quit]".
  for (const auto& item : items) line += " [" + (item.id.empty() ? "-" : item.label) + "]";
  if (auto error = enter("set_tray_menu", line)) return unexpected(*error);
  // The call is logged even when no tray exists yet, but it fails without create_tray.
  if (!tray_created_) return unexpected("there is no tray icon");
  tray_menu_ = items;
  return {};
}

ShortcutStatus HeadlessPlatform::register_shortcut(std::string_view description) {
  std::lock_guard lock(mutex_);
  if (enter("register_shortcut", "register_shortcut " + std::string(description))) {
    return ShortcutStatus::kTaken;
  }
  // Repeated registration does not consult shortcut_answer_ again: an active shortcut stays
  // kActive and a pending one stays kPending.
  if (shortcut_registered_) return ShortcutStatus::kActive;
  if (shortcut_pending_) return ShortcutStatus::kPending;
  // Only a kPending answer leaves a registration open for settle_shortcut, and only kActive marks
  // the shortcut registered.
  shortcut_pending_ = shortcut_answer_ == ShortcutStatus::kPending;
  shortcut_registered_ = shortcut_answer_ == ShortcutStatus::kActive;
  return shortcut_answer_;
}

void HeadlessPlatform::unregister_shortcut() {
  std::lock_guard lock(mutex_);
  enter("unregister_shortcut", "unregister_shortcut");
  // Also abandons a pending registration, so a later settle_shortcut returns false.
  shortcut_registered_ = false;
  shortcut_pending_ = false;
}

PlatformResult HeadlessPlatform::show_notification(const Notification& notification) {
  std::lock_guard lock(mutex_);
  if (auto error = enter("show_notification", "show_notification " + notification.title)) {
    return unexpected(*error);
  }
  notifications_.push_back(notification);
  return {};
}

NotificationBlock HeadlessPlatform::notifications_blocked() {
  std::lock_guard lock(mutex_);
  // A failure reads as nothing being blocked.
  if (enter("notifications_blocked", "notifications_blocked")) return NotificationBlock::kNone;
  return notifications_blocked_;
}

PlatformResult HeadlessPlatform::enable_autostart() {
  std::lock_guard lock(mutex_);
  if (auto error = enter("enable_autostart", "enable_autostart")) return unexpected(*error);
  autostart_ = true;
  return {};
}

PlatformResult HeadlessPlatform::disable_autostart() {
  std::lock_guard lock(mutex_);
  if (auto error = enter("disable_autostart", "disable_autostart")) return unexpected(*error);
  autostart_ = false;
  return {};
}

Result<bool, std::string> HeadlessPlatform::autostart_enabled() {
  std::lock_guard lock(mutex_);
  if (auto error = enter("autostart_enabled", "autostart_enabled")) return unexpected(*error);
  return autostart_;
}

std::string HeadlessPlatform::locale_name() {
  std::lock_guard lock(mutex_);
  // A failure yields an empty name.
  if (enter("locale_name", "locale_name")) return "";
  return locale_;
}

std::optional<bool> HeadlessPlatform::system_prefers_dark() {
  std::lock_guard lock(mutex_);
  // A failure reads as no preference, the same as set_system_dark(std::nullopt).
  if (enter("system_prefers_dark", "system_prefers_dark")) return std::nullopt;
  return system_dark_;
}

}  // namespace kestro
