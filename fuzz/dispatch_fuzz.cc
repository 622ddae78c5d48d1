// libFuzzer target: arbitrary calls into the command dispatcher over a fresh store per input,
// exactly as pages would make them. Each input line is one call, "WINDOW COMMAND ARGS"
// (separated by single spaces; a missing part is empty), so window labels, command names
// and argument bytes are all fuzzed. An optional first line "@HHMM" sets the clock.
// Besides the sanitizers' findings it traps when a call breaks the command layer's promises:
// every call gets one reply; a success carries valid JSON; a failure carries a text; and no
// handler lets an exception escape (the dispatcher's "internal error" net).
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/clock/clock.h"
#include "core/store/store.h"
#include "core/util/json.h"
#include "desktop/app/event_log.h"
#include "desktop/app/runtime.h"
#include "desktop/notify/translate.h"
#include "desktop/platform/headless_platform.h"

namespace {

using namespace kestro;

constexpr std::size_t kMaxCalls = 24;

const std::filesystem::path& data_dir() {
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

void remove_store() {
  std::error_code ignored;
  for (const char* name : {"kestro.db", "kestro.db-wal", "kestro.db-shm"}) {
    std::filesystem::remove(data_dir() / name, ignored);
  }
}

LocalNow clock_at(int minute_of_day) {
  const DayNumber day = *parse_date("2025-03-10");
  LocalNow clock;
  clock.today = "2025-03-10";
  clock.time_zone = "Etc/UTC";
  clock.now = day * kMsPerDay + minute_of_day * kMsPerMinute;
  clock.minute_of_day = minute_of_day;
  clock.next_day_start = (day + 1) * kMsPerDay;
  return clock;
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

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void check_reply(const Reply& reply) {
  if (reply.ok) {
    check(reply.error.empty());
    check(parse_json_strict(reply.json).has_value());
  } else {
    check(!reply.error.empty());
    check(reply.json.empty());
    check(!std::string_view(reply.error).starts_with("internal error"));
  }
}

// The native lookup takes whatever keys and parameters a caller hands it.
void fuzz_translation(std::string_view key, std::string_view args) {
  auto params = parse_json_strict(args);
  const Json& named = params ? *params : Json::object();
  for (std::string_view language : {kLanguageEn, kLanguageHr}) {
    (void)translate(language, key, named);
    (void)translate(language, "next.reminder.tomorrow.many", named);
  }
  (void)fill_placeholders(args, named);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines = split_lines(input);

  int minute = 600;
  if (!lines.empty() && lines.front().size() == 5 && lines.front()[0] == '@') {
    const std::string_view hhmm = lines.front().substr(1);
    int hours = 0, minutes = 0;
    bool digits = true;
    for (char c : hhmm) digits = digits && c >= '0' && c <= '9';
    if (digits) {
      hours = (hhmm[0] - '0') * 10 + (hhmm[1] - '0');
      minutes = (hhmm[2] - '0') * 10 + (hhmm[3] - '0');
      minute = (hours % 24) * 60 + minutes % 60;
    }
    lines.erase(lines.begin());
  }

  remove_store();
  {
    HeadlessPlatform platform;
    EventLog events;
    RuntimeOptions options;
    options.data_dir = data_dir();
    options.clock = [minute] { return clock_at(minute); };
    options.workers = 1;
    options.extra_events = &events;
    auto runtime = AppRuntime::open(platform, std::move(options));
    check(runtime.has_value());

    for (std::string_view line : lines) {
      const std::string_view window = take_part(line);
      const std::string_view command = take_part(line);
      const Reply reply = (*runtime)->call(window, command, line);
      check_reply(reply);
      fuzz_translation(command, line);
    }
    (void)events.take();
  }
  return 0;
}
