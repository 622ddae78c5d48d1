// Handlers over the store and the engine: decode the arguments, take one clock reading, run
// one operation under the store lock, encode the result. Events are the dispatcher's, after
// the lock is gone.
#include "core/engine/easy_day.h"
#include "core/engine/plan.h"
#include "core/engine/respond.h"
#include "core/engine/task_actions.h"
#include "core/engine/today.h"
#include "core/store/preferences.h"
#include "core/store/tasks.h"
#include "desktop/commands/command_table.h"

namespace kestro::handlers {

namespace {

// Runs `op(Store&)` under the store lock.
template <class Op>
auto locked(CommandCall& call, Op&& op) {
  // Returns whatever `op` returns, so the handlers' StoreResult types pass through unchanged; the
  // lock spans this one call.
  return call.services.state.with_store(std::forward<Op>(op));
}

CommandResult done(const StoreResult<void>& outcome) {
  // A store failure becomes its error text; success of an operation with no value becomes JSON
  // null, the reply text "null".
  if (!outcome) return unexpected(outcome.error().text());
  return OrderedJson(nullptr);
}

template <class T>
CommandResult encoded(const StoreResult<T>& outcome) {
  if (!outcome) return unexpected(outcome.error().text());
  // The value goes through its to_json overload and then into the ordered JSON type that replies
  // use.
  return OrderedJson(to_json(*outcome));
}

Result<NewTask, std::string> task_argument(CommandCall& call) {
  // The "task" argument is required; a value that fails decoding is reported as an invalid "task"
  // with the decoder's text.
  KESTRO_ASSIGN_OR_RETURN(const Json* value, call.args.value("task"));
  auto task = decode_new_task(*value);
  if (!task) return unexpected(call.args.invalid("task", task.error()));
  return std::move(task).value();
}

// The handlers that take one text argument (a task `id` or a win `slot`) and run one
// operation with it.
using TextOperation = StoreResult<void> (*)(Store&, const LocalNow&, const std::string&);
CommandResult on_text(CommandCall& call, std::string_view name, TextOperation operation) {
  // The argument is read before the clock and the lock, so a missing or mistyped one fails without
  // touching the store.
  KESTRO_ASSIGN_OR_RETURN(std::string text, call.args.text(name));
  // One clock reading, taken outside the lock, serves the whole operation.
  LocalNow clock = call.services.clock();
  return done(locked(call, [&](Store& store) { return operation(store, clock, text); }));
}

}  // namespace

CommandResult get_today(CommandCall& call) {
  // Left out or null, `available` reaches the engine as none; a fractional number fails here.
  KESTRO_ASSIGN_OR_RETURN(auto available, call.args.optional_integer("available"));
  LocalNow clock = call.services.clock();
  return encoded(
      locked(call, [&](Store& store) { return kestro::get_today(store, clock, available); }));
}

CommandResult get_tasks(CommandCall& call) {
  // Only reads the store, so no clock reading is taken.
  return encoded(locked(call, [](Store& store) { return kestro::get_tasks(store); }));
}

CommandResult add_task(CommandCall& call) {
  KESTRO_ASSIGN_OR_RETURN(NewTask task, task_argument(call));
  LocalNow clock = call.services.clock();
  auto id = locked(call, [&](Store& store) { return kestro::add_task(store, clock, task); });
  // The new task's id is the result, put into JSON directly rather than through to_json.
  if (!id) return unexpected(id.error().text());
  return OrderedJson(*id);
}

CommandResult update_task(CommandCall& call) {
  // The `id` is read first, so a call missing both arguments reports the id.
  KESTRO_ASSIGN_OR_RETURN(std::string id, call.args.text("id"));
  KESTRO_ASSIGN_OR_RETURN(NewTask task, task_argument(call));
  LocalNow clock = call.services.clock();
  return done(
      locked(call, [&](Store& store) { return kestro::edit_task(store, clock, id, task); }));
}

// The seven handlers below share on_text: they differ only in the argument name and the engine
// operation, each matching TextOperation.
CommandResult complete_task(CommandCall& call) {
  return on_text(call, "id", kestro::complete_task);
}
CommandResult reopen_task(CommandCall& call) {
  return on_text(call, "id", kestro::reopen_task);
}
CommandResult delete_task(CommandCall& call) {
  return on_text(call, "id", kestro::delete_task);
}
CommandResult restore_task(CommandCall& call) {
  return on_text(call, "id", kestro::restore_task);
}

CommandResult complete_win(CommandCall& call) {
  return on_text(call, "slot", kestro::complete_win);
}
CommandResult reopen_win(CommandCall& call) {
  return on_text(call, "slot", kestro::reopen_win);
}
CommandResult replace_win(CommandCall& call) {
  return on_text(call, "slot", kestro::replace_win);
}

CommandResult respond(CommandCall& call) {
  // Both `key` and `eventType` are required texts and reach the engine unchanged.
  KESTRO_ASSIGN_OR_RETURN(std::string key, call.args.text("key"));
  KESTRO_ASSIGN_OR_RETURN(std::string event_type, call.args.text("eventType"));
  LocalNow clock = call.services.clock();
  return done(
      locked(call, [&](Store& store) { return kestro::respond(store, clock, key, event_type); }));
}

CommandResult get_easy_plan(CommandCall& call) {
  KESTRO_ASSIGN_OR_RETURN(auto keep, call.args.text_list("keep"));
  LocalNow clock = call.services.clock();
  auto plan = locked(call, [&](Store& store) { return kestro::get_easy_plan(store, clock, keep); });
  if (!plan) return unexpected(plan.error().text());
  // The plan is returned as the engine built it, with no to_json step.
  return std::move(plan).value();
}

CommandResult apply_easy_day(CommandCall& call) {
  // Takes a required `keep` list of texts, as get_easy_plan does.
  KESTRO_ASSIGN_OR_RETURN(auto keep, call.args.text_list("keep"));
  LocalNow clock = call.services.clock();
  return done(
      locked(call, [&](Store& store) { return kestro::apply_easy_day(store, clock, keep); }));
}

CommandResult undo_easy_day(CommandCall& call) {
  // No arguments are read; any that are given are ignored.
  LocalNow clock = call.services.clock();
  return done(locked(call, [&](Store& store) { return kestro::undo_easy_day(store, clock); }));
}

CommandResult get_preferences(CommandCall& call) {
  return encoded(locked(call, [](Store& store) { return load_preferences(store); }));
}

CommandResult set_preferences(CommandCall& call) {
  KESTRO_ASSIGN_OR_RETURN(const Json* value, call.args.value("preferences"));
  // Preferences are decoded before the lock is taken, so a malformed value never reaches
  // save_preferences.
  auto prefs = decode_preferences(*value);
  if (!prefs) return unexpected(call.args.invalid("preferences", prefs.error()));
  return done(locked(call, [&](Store& store) { return save_preferences(store, *prefs); }));
}

}  // namespace kestro::handlers
