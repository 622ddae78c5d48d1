// backup, export and import: the user's data out of the store, consistent while others write
// to it, and back in.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "cli/program.h"
#include "cli/terminal_text.h"
#include "core/clock/clock.h"
#include "core/store/backup.h"
#include "core/store/export.h"
#include "core/store/import.h"
#include "desktop/state/events.h"

namespace kestro::cli {

// Refuses when the target is the data file itself, or when anything is already at the target and
// force is not set. It then writes the backup inside with_store, so the copy is taken under the
// store lock.
int run_backup(Program& program, const Options& options) {
  const std::filesystem::path target(options.file);
  std::error_code ec;
  // Written over, the data file would be replaced under every program that has it open.
  if (std::filesystem::equivalent(target, program.data_dir / kDataFileName, ec)) {
    return program.fail(program.text("error.backupIsData", {{"file", options.file}}));
  }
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
  // The time is taken once, before the store is entered, and passed to the export.
  const EpochMs now = now_local().now;
  auto document =
      program.runtime->state.with_store([&](Store& store) { return export_document(store, now); });
  if (!document) return program.fail(document.error().text());
  // Indented by two spaces and not forced to ASCII. Invalid UTF-8 is replaced instead of throwing,
  // and the result then goes through json_for_terminal.
  program.out +=
      json_for_terminal(document->dump(2, ' ', false, OrderedJson::error_handler_t::replace)) +
      "\n";
  return kExitOk;
}

namespace {

// Maps each import failure to its message key. kStore, and any value outside the enum, fall
// through to the store message.
const char* import_error_key(ImportError::Kind kind) {
  switch (kind) {
    case ImportError::Kind::kMalformed:
      return "error.import.malformed";
    case ImportError::Kind::kTruncated:
      return "error.import.truncated";
    case ImportError::Kind::kForeign:
      return "error.import.foreign";
    case ImportError::Kind::kNewer:
      return "error.import.newer";
    case ImportError::Kind::kNotEmpty:
      return "error.import.notEmpty";
    case ImportError::Kind::kStore:
      break;
  }
  return "error.import.store";
}

}  // namespace

int run_import(Program& program, const Options& options) {
  // A stream opens a folder and reads nothing from it, which would read as an empty file.
  if (std::error_code ec; std::filesystem::is_directory(options.file, ec)) {
    return program.fail(
        program.text("error.read", {{"file", options.file}, {"reason", std::strerror(EISDIR)}}));
  }
  // Read in binary mode and whole into one string.
  std::ifstream file(options.file, std::ios::binary);
  std::ostringstream text;
  if (file) text << file.rdbuf();
  // When the file cannot be opened, errno's text becomes the reason.
  if (!file || file.bad()) {
    return program.fail(
        program.text("error.read", {{"file", options.file}, {"reason", std::strerror(errno)}}));
  }
  // Without the merge option the import runs in kIntoEmpty mode.
  const ImportMode mode = options.merge ? ImportMode::kMerge : ImportMode::kIntoEmpty;
  auto imported = program.runtime->state.with_store(
      [&](Store& store) { return import_document(store, text.str(), mode); });
  if (!imported) {
    return program.fail(
        program.text(import_error_key(imported.error().kind),
                     {{"file", options.file}, {"detail", imported.error().detail}}));
  }
  // The data-changed event is queued only after a successful import; the counts come from the
  // import's result.
  program.events.emplace_back(kEventDataChanged);
  program.out +=
      visible(program.text("done.import", {{"added", std::to_string(imported->added)},
                                           {"replaced", std::to_string(imported->replaced)},
                                           {"unchanged", std::to_string(imported->unchanged)}})) +
      "\n";
  return kExitOk;
}

}  // namespace kestro::cli
