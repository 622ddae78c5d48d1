#include "cli/shown.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "cli/output.h"

namespace kestro::cli {
namespace {

std::filesystem::path shown_file(const std::filesystem::path& data_dir) {
  return data_dir / "kestro-cli.shown.json";
}

// Plain calls: the file is a few hundred bytes, and a file stream's set-up cost more than
// the rest of writing it.
std::optional<std::string> read_whole(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (got < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// Private like the data file beside it: the record holds the title of the task shown.
bool write_whole(const std::filesystem::path& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = write_all(fd, text) == WriteOutcome::kWritten;
  return ::close(fd) == 0 && written;
}

}  // namespace

Result<void, std::string> remember_shown(const std::filesystem::path& data_dir,
                                         const Shown& shown) {
  Json record = {{"available", shown.available ? Json(*shown.available) : Json(nullptr)},
                 {"suggestion", shown.suggestion},
                 {"alternatives", shown.alternatives}};
  const std::filesystem::path target = shown_file(data_dir);
  const std::string text = record.dump(-1, ' ', false, Json::error_handler_t::replace);
  // `now` asked again with nothing changed: the record stands, and a read writes nothing.
  if (read_whole(target) == text) return {};
  std::filesystem::path temporary = target;
  temporary += ".part-" + std::to_string(::getpid());
  std::error_code ec;
  if (write_whole(temporary, text)) {
    std::filesystem::rename(temporary, target, ec);
    if (!ec) return {};
  } else {
    ec = std::error_code(errno, std::generic_category());
  }
  const std::string reason = ec.message();
  std::filesystem::remove(temporary, ec);
  // The card before this one must not be answered in its place.
  std::filesystem::remove(target, ec);
  return unexpected(reason);
}

std::optional<Shown> last_shown(const std::filesystem::path& data_dir) {
  const auto text = read_whole(shown_file(data_dir));
  if (!text) return std::nullopt;
  auto record = parse_json_strict(*text);
  if (!record || !record->is_object()) return std::nullopt;
  Shown shown;
  auto available = record->find("available");
  if (available != record->end()) shown.available = json_to_int(*available);
  auto suggestion = record->find("suggestion");
  if (suggestion == record->end() || !suggestion->is_object()) return std::nullopt;
  shown.suggestion = *suggestion;
  auto alternatives = record->find("alternatives");
  if (alternatives != record->end() && alternatives->is_array()) shown.alternatives = *alternatives;
  return shown;
}

}  // namespace kestro::cli
