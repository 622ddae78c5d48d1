// libFuzzer target: opening a data file that someone else wrote (the mobile client, an older
// program, a damaged disk). The input is the file itself when it begins with SQLite's header;
// otherwise it is a list of patches, each "offset (4 bytes, little-endian), length (1 byte),
// bytes", laid over a valid store made at start, so that mutations reach past the header into
// the schema and the rows. The target opens the file as a store and runs the reads and a few
// writes of the command layer on it, then renders what came back as kestro-cli would. Besides
// the sanitizers' findings it traps on a broken reply or unsafe terminal text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/render.h"
#include "cli/task_refs.h"
#include "core/store/store.h"
#include "core/util/json.h"
#include "desktop/app/runtime.h"
#include "desktop/platform/headless_platform.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace kestro;
using kestro::fuzz::check;
using kestro::fuzz::check_reply;
using kestro::fuzz::check_terminal_text;

constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};

std::filesystem::path scratch_dir() {
  static const std::filesystem::path dir = [] {
    const char* base = std::getenv("KESTRO_FUZZ_DIR");
    std::filesystem::path path =
        base ? base : std::filesystem::temp_directory_path() / "kestro-fuzz";
    path /= "store-" + std::to_string(::getpid());
    std::filesystem::create_directories(path);
    return path;
  }();
  return dir;
}

void remove_store(const std::filesystem::path& dir) {
  std::error_code ignored;
  for (const char* name : {"kestro.db", "kestro.db-wal", "kestro.db-shm", "kestro.db-journal"}) {
    std::filesystem::remove(dir / name, ignored);
  }
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

RuntimeOptions runtime_options(const std::filesystem::path& dir) {
  RuntimeOptions options;
  options.data_dir = dir;
  options.clock = [] { return kestro::fuzz::clock_at(600); };
  options.workers = 1;
  return options;
}

// A store with a few rows of every kind, its log folded into the file (which stays in
// write-ahead mode, as the program leaves it).
const std::string& template_file() {
  static const std::string bytes = [] {
    const std::filesystem::path dir = scratch_dir() / "template";
    remove_store(dir);
    {
      HeadlessPlatform platform;
      auto built = AppRuntime::open(platform, runtime_options(dir));
      check(built.has_value());
      AppRuntime& runtime = **built;
      for (const char* title : {"Write the report", "Call mum", "Tea"}) {
        const std::string args = std::string(R"({"task":{"title":")") + title +
                                 R"(","dueDate":"2025-03-10","estimateMinutes":30}})";
        check(runtime.call("main", "add_task", args).ok);
      }
      check(runtime.call("main", "get_today", "{}").ok);
      check(runtime.call("main", "complete_win", R"({"slot":"health"})").ok);
      (void)runtime.state().with_store(
          [](Store& store) { return store.db().exec("PRAGMA wal_checkpoint(TRUNCATE);"); });
    }
    return read_file(dir / "kestro.db");
  }();
  return bytes;
}

std::string file_of(std::string_view input) {
  if (input.starts_with(kSqliteHeader)) return std::string(input);
  std::string file = template_file();
  while (input.size() >= 5) {
    const std::uint32_t offset =
        static_cast<std::uint8_t>(input[0]) | static_cast<std::uint8_t>(input[1]) << 8 |
        static_cast<std::uint8_t>(input[2]) << 16 |
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(input[3])) << 24;
    const std::size_t length = static_cast<std::uint8_t>(input[4]);
    input.remove_prefix(5);
    const std::string_view bytes = input.substr(0, length);
    input.remove_prefix(bytes.size());
    const std::size_t at = offset % (file.size() + 1);
    file.replace(at, std::min(bytes.size(), file.size() - at), bytes);
  }
  return file;
}

constexpr const char* kCalls[][3] = {
    {"main", "get_today", "{}"},
    {"main", "get_tasks", "{}"},
    {"main", "get_preferences", "{}"},
    {"main", "get_app_settings", "{}"},
    {"main", "get_easy_plan", R"({"keep":[]})"},
    {"main", "add_task", R"({"task":{"title":"New"}})"},
    {"main", "complete_win", R"({"slot":"task"})"},
    {"main", "respond", R"({"key":"plan:2025-03-10","eventType":"dismiss"})"},
    {"main", "get_today", R"({"available":10})"},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)template_file();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file = file_of(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::filesystem::path dir = scratch_dir() / "input";
  remove_store(dir);
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(dir / "kestro.db", std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }

  auto store = open_store(dir);
  if (!store) {
    check(!store.error().text().empty());
    return 0;
  }
  HeadlessPlatform platform;
  AppRuntime runtime(std::move(store).value(), platform, runtime_options(dir));

  for (const auto& call : kCalls) {
    const Reply reply = runtime.call(call[0], call[1], call[2]);
    check_reply(reply);
    if (!reply.ok) continue;
    const Json result = *parse_json_strict(reply.json);
    const std::string_view command = call[1];
    for (bool colour : {false, true}) {
      const cli::Style style{"en", colour};
      if (command == "get_today") check_terminal_text(cli::render_now(result, style));
      if (command == "get_tasks") {
        check_terminal_text(cli::render_tasks(result, "2025-03-10", {}, style));
      }
    }
  }
  return 0;
}
