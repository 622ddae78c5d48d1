// libFuzzer target: arbitrary calls into the command dispatcher over a fresh store per input,
// exactly as pages would make them. Each input line is one call, "WINDOW COMMAND ARGS"
// (separated by single spaces; a missing part is empty), so window labels, command names
// and argument bytes are all fuzzed. An optional first line "@HHMM" sets the clock.
// Besides the sanitizers' findings it traps when a call breaks the command layer's promises
// (fuzz_support.h).
//
// The store of each input lives in memory: a new file per input held the target to about
// fifty inputs a second, and a night of fuzzing needs many more.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/store.h"
#include "core/util/json.h"
#include "desktop/app/runtime.h"
#include "desktop/i18n/translate.h"
#include "desktop/platform/headless_platform.h"
#include "desktop/state/event_log.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace kestro;
using kestro::fuzz::check;

constexpr std::size_t kMaxCalls = 24;

// The scratch folder: the target works in it, and the notification icon goes there.
const std::filesystem::path& scratch_dir() {
  static const std::filesystem::path dir = [] {
    const char* base = std::getenv("KESTRO_FUZZ_DIR");
    std::filesystem::path path =
        base ? base : std::filesystem::temp_directory_path() / "kestro-fuzz";
    path /= std::to_string(::getpid());
    std::filesystem::create_directories(path);
    return path;
  }();
  return dir;
}

// open_store() opens "<data dir>/kestro.db" with SQLite's URI names allowed. A data dir of
// this form turns that name into a private in-memory database ("kestro.db" lands in an
// ignored query parameter). open_store also creates the data dir as a folder, harmlessly,
// relative to the scratch folder that the target works in.
std::filesystem::path memory_data_dir() {
  return "file:kestro-fuzz?mode=memory&ignored=";
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty() && lines.size() < kMaxCalls) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The next space-separated part of `line`, removing it and its separator.
std::string_view take_part(std::string_view& line) {
  const std::size_t space = line.find(' ');
  std::string_view part = line.substr(0, space);
  line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
  return part;
}

// The native lookup takes whatever keys and parameters a caller hands it. The parameters are
// referred to, never copied: a deep document would overflow the stack of a recursive copy.
void fuzz_translation(std::string_view key, std::string_view args) {
  static const Json kEmpty = Json::object();
  auto params = parse_json_strict(args);
  const Json& named = params ? *params : kEmpty;
  for (std::string_view language : {kLanguageEn, kLanguageHr}) {
    (void)translate(language, key, named);
    (void)translate(language, "next.reminder.tomorrow.many", named);
  }
  (void)fill_placeholders(args, named);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::current_path(scratch_dir());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines = split_lines(input);

  int minute = 600;
  if (!lines.empty() && lines.front().size() == 5 && lines.front()[0] == '@') {
    const std::string_view hhmm = lines.front().substr(1);
    bool digits = true;
    for (char c : hhmm) digits = digits && c >= '0' && c <= '9';
    if (digits) {
      const int hours = (hhmm[0] - '0') * 10 + (hhmm[1] - '0');
      const int minutes = (hhmm[2] - '0') * 10 + (hhmm[3] - '0');
      minute = (hours % 24) * 60 + minutes % 60;
    }
    lines.erase(lines.begin());
  }

  auto store = open_store(memory_data_dir());
  check(store.has_value());
  {
    HeadlessPlatform platform;
    EventLog events;
    RuntimeOptions options;
    options.data_dir = scratch_dir();
    options.clock = [minute] { return kestro::fuzz::clock_at(minute); };
    options.workers = 1;
    options.extra_events = &events;
    AppRuntime runtime(std::move(store).value(), platform, std::move(options));

    for (std::string_view line : lines) {
      const std::string_view window = take_part(line);
      const std::string_view command = take_part(line);
      const Reply reply = runtime.call(window, command, line);
      kestro::fuzz::check_reply(reply);
      fuzz_translation(command, line);
    }
    (void)events.take();
  }
  return 0;
}
