#include "cli/shown.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace kestro::cli {
namespace {

std::filesystem::path shown_file(const std::filesystem::path& data_dir) {
  return data_dir / "kestro-cli.shown.json";
}

}  // namespace

void remember_shown(const std::filesystem::path& data_dir, const Shown& shown) {
  Json record = {{"available", shown.available ? Json(*shown.available) : Json(nullptr)},
                 {"suggestion", shown.suggestion},
                 {"alternatives", shown.alternatives}};
  const std::filesystem::path target = shown_file(data_dir);
  const std::string text = record.dump(-1, ' ', false, Json::error_handler_t::replace);
  // `now` asked again with nothing changed: the record stands, and a read writes nothing.
  {
    std::ifstream in(target, std::ios::binary);
    std::ostringstream stored;
    if (in && (stored << in.rdbuf()) && stored.str() == text) return;
  }
  std::filesystem::path temporary = target;
  temporary += ".part-" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) return;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, target, ec);
  if (ec) std::filesystem::remove(temporary, ec);
}

std::optional<Shown> last_shown(const std::filesystem::path& data_dir) {
  std::ifstream in(shown_file(data_dir), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  auto record = parse_json_strict(text.str());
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
