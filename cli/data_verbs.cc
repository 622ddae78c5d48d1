// backup and export: the user's data out of the store, consistent while others write to it.
#include <system_error>

#include "cli/data_access.h"
#include "cli/program.h"
#include "cli/terminal_text.h"
#include "core/clock/clock.h"

namespace kestro::cli {

int run_backup(Program& program, const Options& options) {
  const std::filesystem::path target(options.file);
  std::error_code ec;
  if (!options.force &&
      std::filesystem::symlink_status(target, ec).type() != std::filesystem::file_type::not_found) {
    return program.fail(program.text("error.backupExists", {{"file", options.file}}));
  }
  auto written =
      program.runtime->state.with_store([&](Store& store) { return backup_store(store, target); });
  if (!written) {
    return program.fail(program.text("error.backupFailed", {{"reason", written.error().text()}}));
  }
  program.out += visible(program.text("done.backup", {{"file", options.file}})) + "\n";
  return kExitOk;
}

int run_export(Program& program) {
  const EpochMs now = now_local().now;
  auto document =
      program.runtime->state.with_store([&](Store& store) { return export_document(store, now); });
  if (!document) return program.fail(document.error().text());
  program.out +=
      json_for_terminal(document->dump(2, ' ', false, OrderedJson::error_handler_t::replace)) +
      "\n";
  return kExitOk;
}

}  // namespace kestro::cli
