// The Store: owner of the one SQLite connection to kestro.db, the device id and the id
// generator. Every store and engine operation takes a Store&.
// Not thread-safe: the application keeps it behind its store lock, and each operation holds
// that lock for its whole run, including its transaction.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/store/ids.h"
#include "core/store/sqlite.h"
#include "core/store/store_error.h"

namespace kestro {

// The last preferences decoded from stored text (defined with the preferences).
struct PreferencesMemo;

// The data file's name inside the data folder: a contract with every client and backup.
inline constexpr const char* kDataFileName = "kestro.db";

// The schema version this program writes. A file with a higher version is refused.
inline constexpr int kSchemaVersion = 2;

class Store {
 public:
  Store(Store&&) = default;
  Store& operator=(Store&&) = default;

  sql::Connection& db() { return db_; }
  const std::string& device_id() const { return device_id_; }
  // A new UUID version 7; strictly increasing within this store's life.
  std::string new_id() { return ids_.next(); }
  // Every Today view reads the preferences; decoding their JSON dominated a small store's
  // read, so the store keeps the last decoded value beside the text it came from.
  std::shared_ptr<PreferencesMemo>& preferences_memo() { return prefs_memo_; }

  // Which file the store has open: its device and inode when it was opened.
  struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
  };
  // None: the store has no file of its own (in memory).
  const std::optional<FileIdentity>& file_identity() const { return file_; }
  // The folder this store was opened in (open_store's data_dir).
  const std::filesystem::path& data_dir() const { return data_dir_; }
  // Whether the file this store has open is still the one at its path (the same device and
  // inode). False once it was removed, renamed away or replaced (a copy put over it): what
  // is written to it then is gone when the program ends. A store with no file of its own
  // (in memory) always answers true. Looks at the path, nothing else.
  bool still_at_path() const;
  // Closes the file (its journal is folded into it first, as on any close); every later
  // operation fails with a Database error whose text is `reason`. Whether a file is open.
  void close(std::string reason) {
    db_.close(std::move(reason));
    file_.reset();
  }
  bool is_open() const { return db_.is_open(); }

 private:
  friend StoreResult<Store> open_store(const std::filesystem::path& data_dir);
  explicit Store(sql::Connection db) : db_(std::move(db)) {}

  sql::Connection db_;
  std::filesystem::path data_dir_;
  std::optional<FileIdentity> file_;  // none: no file of its own
  std::string device_id_;
  IdGenerator ids_;
  std::shared_ptr<PreferencesMemo> prefs_memo_;
};

// The store's settings for the whole process: call first thing in main, before any thread
// starts and before any store opens. Turns off SQLite's memory statistics, which nothing here
// reads and which take a lock around every allocation.
void configure_store_library();

// Creates `data_dir` with its parents, opens (or creates) kestro.db in it, migrates the
// schema to the current version and loads the device id. A data folder or file that it
// creates is private to the user (modes 0700 and 0600); existing ones keep their modes.
// Fails with NewerVersion for a file from a newer program (left untouched), with Database
// for any other failure; a migration step that fails is rolled back, leaving the file at
// the version it had before that step.
StoreResult<Store> open_store(const std::filesystem::path& data_dir);

// Drops the indexes that earlier versions of this program made and the present ones replace.
// Not part of the open: a desktop program of an earlier version may still run (a package
// upgraded under it) while kestro-cli opens the store, and its queries name those indexes.
// The desktop program calls it once it is the only instance.
StoreResult<void> drop_retired_indexes(Store& store);

// The per-user data directory: $XDG_DATA_HOME, else $HOME/.local/share, joined with
// "app.kestro.desktop"; "." when neither resolves.
std::filesystem::path default_data_dir();

// The value of a local setting; none (not an error) when the key was never set.
StoreResult<std::optional<std::string>> get_setting(Store& store, std::string_view key);
// Inserts the setting or replaces its value.
StoreResult<void> set_setting(Store& store, std::string_view key, std::string_view value);

// The value of a local setting read straight from the data file in `data_dir`, for texts
// written before the store is opened or instead of opening it. Read-only and creates nothing:
// no folder, no file, no schema. None when the file or the row is missing, and when the file
// cannot be read at once (locked by a writer, corrupt, not a database): the caller then falls
// back as if it were never set. Needs no store and no store lock.
std::optional<std::string> peek_setting(const std::filesystem::path& data_dir,
                                        std::string_view key);

}  // namespace kestro
