// add, tasks, and the verbs that act on one task by its short reference (done REF, reopen,
// edit, rm, restore). Every change goes through the command layer's own task commands.
#include <filesystem>
#include <string>
#include <system_error>

#include "cli/dates.h"
#include "cli/program.h"
#include "cli/task_refs.h"
#include "cli/terminal_text.h"
#include "core/clock/clock.h"
#include "core/store/tasks.h"

namespace kestro::cli {
namespace {

// The due date as typed, resolved against today; the usage error names the option.
Result<std::string, int> resolve_due(Program& program, const std::string& typed) {
  auto due = due_date_of(typed, program.style.language);
  if (!due) return unexpected(program.fail_usage(program.text("usage.date", {{"value", typed}})));
  return std::move(*due);
}

// The rule as the task commands take it (to_json of the rule, in the reader's JSON type).
Json repeat_json(const std::optional<RepeatRule>& rule) {
  if (!rule) return nullptr;
  Json json = {{"rule", std::string(repeat_kind_text(rule->kind))}};
  json["interval"] = rule->interval ? Json(*rule->interval) : Json(nullptr);
  return json;
}

// "Title · due Fri 14 Mar · Every week": what add and edit echo.
std::string echo(Program& program, const NewTask& task) {
  std::string line = task.title + " · ";
  const auto day = task.due_date ? parse_date(*task.due_date) : std::nullopt;
  if (day) {
    const DayNumber today = parse_date(now_local().today).value_or(*day);
    line += program.text("done.due", {{"date", short_date(*day, today, program.style.language)}});
  } else {
    line += program.text("done.noDue");
  }
  if (task.repeat) line += " · " + render_repeat(repeat_json(task.repeat), program.style);
  return line;
}

Json task_json(const NewTask& task) {
  Json json = {{"title", task.title}, {"importance", task.importance}};
  json["dueDate"] = task.due_date ? Json(*task.due_date) : Json(nullptr);
  json["estimateMinutes"] = task.estimate_minutes ? Json(*task.estimate_minutes) : Json(nullptr);
  json["repeat"] = repeat_json(task.repeat);
  return json;
}

// The id that `ref` names among every task; else the failure's status. `restore` also takes
// files, so there a miss that names a file says how to restore that instead.
Result<std::string, int> task_id(Program& program, const std::string& ref,
                                 bool file_possible = false) {
  auto ids = program.runtime->state.with_store([](Store& store) { return all_task_ids(store); });
  if (!ids) return unexpected(program.fail(ids.error().text()));
  auto id = resolve_ref(ref, *ids);
  if (id) return *id;
  if (id.error().candidates.empty()) {
    std::error_code ec;
    const bool file = file_possible && std::filesystem::is_regular_file(ref, ec);
    return unexpected(program.fail(
        program.text(file ? "error.refNotFoundFile" : "error.refNotFound", {{"ref", ref}})));
  }
  // Named as tasks shows them, by reference and title, so that the next try can pick one.
  const auto refs = short_refs(*ids);
  std::string candidates;
  for (const std::string& candidate : id.error().candidates) {
    auto state = program.runtime->state.with_store(
        [&](Store& store) { return task_state(store, candidate); });
    const auto ref = refs.find(candidate);
    candidates += (candidates.empty() ? "" : ", ") + (ref != refs.end() ? ref->second : candidate) +
                  (state && *state ? " " + (*state)->title : std::string());
  }
  return unexpected(
      program.fail(program.text("error.refAmbiguous", {{"ref", ref}, {"ids", candidates}})));
}

std::string deleted(Program& program, const TaskState& task, const std::string& ref) {
  return program.text("error.deleted", {{"title", task.title}, {"ref", ref}});
}

std::optional<NewTask> fields_of(Program& program, const std::string& id) {
  auto fields =
      program.runtime->state.with_store([&](Store& store) { return task_fields(store, id); });
  return fields ? *fields : std::nullopt;
}

}  // namespace

std::optional<std::string> due_date_of(std::string_view typed, std::string_view language) {
  const auto today = parse_date(now_local().today);
  const auto day = today ? resolve_date(typed, *today, language) : std::nullopt;
  if (!day) return std::nullopt;
  return format_date(*day);
}

int run_add(Program& program, const Options& options) {
  NewTask task;
  task.title = options.title.value_or("");
  task.importance = options.important.value_or(false) ? 2 : 1;
  if (options.due) {
    auto due = resolve_due(program, *options.due);
    if (!due) return due.error();
    task.due_date = *due;
  }
  task.estimate_minutes = options.estimate;
  if (options.repeat) task.repeat = *options.repeat;
  auto id = program.call("add_task", {{"task", task_json(task)}});
  if (!id) return program.fail(id.error());
  program.out += render_line("task.added", echo(program, task), program.style);
  return kExitOk;
}

int run_tasks(Program& program) {
  auto lists = program.call("get_tasks");
  if (!lists) return program.fail(lists.error());
  auto ids = program.runtime->state.with_store([](Store& store) { return all_task_ids(store); });
  if (!ids) return program.fail(ids.error().text());
  program.out += render_tasks(*lists, now_local().today, short_refs(*ids), program.style);
  return kExitOk;
}

int run_task_verb(Program& program, const Options& options) {
  auto id = task_id(program, options.ref, options.verb == Verb::kRestore);
  if (!id) return id.error();
  auto state =
      program.runtime->state.with_store([&](Store& store) { return task_state(store, *id); });
  if (!state) return program.fail(state.error().text());
  if (!*state) return program.fail(program.text("error.refNotFound", {{"ref", options.ref}}));
  const TaskState& task = **state;
  const std::string title = visible(task.title);

  // The task commands take a repeated answer as done and a deleted task as not there; the
  // terminal says which, so that nothing reads as a change that did not happen.
  if (options.verb == Verb::kRestore) {
    if (!task.deleted) {
      return program.fail(program.text("error.notDeleted", {{"title", task.title}}));
    }
  } else if (task.deleted) {
    return program.fail(deleted(program, task, options.ref));
  }
  if ((options.verb == Verb::kDone && task.done) || (options.verb == Verb::kReopen && !task.done)) {
    const char* already = task.done ? "done.alreadyDone" : "done.alreadyOpen";
    program.out += visible(program.text(already)) + "  " + title + "\n";
    return kExitOk;
  }

  const char* command = "complete_task";
  std::string confirmation = "done.completed";
  if (options.verb == Verb::kReopen) {
    command = "reopen_task";
    confirmation = "done.reopened";
  } else if (options.verb == Verb::kRemove) {
    command = "delete_task";
    confirmation = "done.removed";
  } else if (options.verb == Verb::kRestore) {
    command = "restore_task";
    confirmation = "done.restored";
  }
  auto result = program.call(command, {{"id", *id}});
  if (!result) return program.fail(result.error());

  program.out += visible(program.text(confirmation)) + "  " + title + "\n";
  // On a line of its own, so that it can be pasted as it stands.
  if (options.verb == Verb::kRemove) {
    program.out += visible(program.text("done.undoRemove", {{"ref", options.ref}})) + "\n";
  }
  return kExitOk;
}

int run_edit(Program& program, const Options& options) {
  auto id = task_id(program, options.ref);
  if (!id) return id.error();
  std::optional<NewTask> task = fields_of(program, *id);
  if (!task) {
    // Only a deleted task has no fields to edit: its id was just found.
    auto state =
        program.runtime->state.with_store([&](Store& store) { return task_state(store, *id); });
    if (state && *state) return program.fail(deleted(program, **state, options.ref));
    return program.fail(program.text("error.refNotFound", {{"ref", options.ref}}));
  }
  if (options.title) task->title = *options.title;
  if (options.important) task->importance = *options.important ? 2 : 1;
  if (options.no_due) task->due_date.reset();
  if (options.due) {
    auto due = resolve_due(program, *options.due);
    if (!due) return due.error();
    task->due_date = *due;
  }
  if (options.no_estimate) task->estimate_minutes.reset();
  if (options.estimate) task->estimate_minutes = options.estimate;
  if (options.repeat) task->repeat = *options.repeat;
  auto result = program.call("update_task", {{"id", *id}, {"task", task_json(*task)}});
  if (!result) return program.fail(result.error());
  program.out += visible(program.text("done.edited")) + "  " + visible(echo(program, *task)) + "\n";
  return kExitOk;
}

}  // namespace kestro::cli
