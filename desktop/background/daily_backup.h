// The desktop program's daily backup: once a day, on the background worker's minute pass,
// a copy of the store goes to the backups folder and old copies rotate out. The copy reads
// the file through a connection of its own, so commands never wait for it. A failure is
// written to standard error and tried again the next day; it never stops the program.
// Called from the worker's thread only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kestro {

class DailyBackup {
 public:
  explicit DailyBackup(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

  // Backs up for `today` unless this day was tried already (with or without success).
  void run(const std::string& today);

 private:
  std::filesystem::path data_dir_;
  std::optional<std::string> tried_;
};

}  // namespace kestro
