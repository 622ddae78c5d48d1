// Reading the clock in local time. The one subtle step is the next day start: local
// midnight may not exist (clocks jump forward across it) or may occur twice (clocks turned
// back), so the instant of a local wall-clock time is found by trying every UTC offset in
// force around it and keeping the candidates that really map back to that wall-clock time.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/clock/clock.h"

namespace kestro {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

struct WallClock {
  DayNumber day;
  int minute_of_day;
  int second;
  long utc_offset;  // seconds east of UTC
};

WallClock local_wall_clock(std::int64_t unix_seconds) {
  time_t t = static_cast<time_t>(unix_seconds);
  struct tm local {};
  localtime_r(&t, &local);
  const int minute_of_day = local.tm_hour * 60 + local.tm_min;
  const int second = local.tm_sec;
  const long utc_offset = local.tm_gmtoff;
  // timegm of the broken-down local time gives the local wall clock as if it were UTC (and
  // rewrites the struct's offset, hence the copies above).
  std::int64_t wall = static_cast<std::int64_t>(timegm(&local));
  return {floor_div(wall, kSecondsPerDay), minute_of_day, second, utc_offset};
}

// The earliest instant (in seconds) whose local wall-clock time is `day` at `minute`:00, or
// none when that local time does not exist.
std::optional<std::int64_t> instant_of_local(DayNumber day, int minute) {
  const std::int64_t as_utc = day * kSecondsPerDay + minute * 60;
  std::vector<long> offsets;
  for (std::int64_t probe : {as_utc - kSecondsPerDay, as_utc, as_utc + kSecondsPerDay}) {
    long offset = local_wall_clock(probe).utc_offset;
    if (std::find(offsets.begin(), offsets.end(), offset) == offsets.end()) {
      offsets.push_back(offset);
    }
  }
  std::optional<std::int64_t> earliest;
  for (long offset : offsets) {
    std::int64_t candidate = as_utc - offset;
    WallClock wall = local_wall_clock(candidate);
    if (wall.day == day && wall.minute_of_day == minute && wall.second == 0 &&
        (!earliest || candidate < *earliest)) {
      earliest = candidate;
    }
  }
  return earliest;
}

std::string trim(std::string s) {
  const char* space = " \t\r\n";
  s.erase(0, s.find_first_not_of(space));
  s.erase(s.find_last_not_of(space) + 1);
  return s;
}

bool names_a_zone(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file("/usr/share/zoneinfo/" + name, ec);
}

}  // namespace

LocalNow local_now_at(EpochMs now, std::string time_zone) {
  LocalNow reading;
  reading.now = now;
  reading.time_zone = std::move(time_zone);
  WallClock wall = local_wall_clock(floor_div(now, 1000));
  reading.today = format_date(wall.day);
  reading.minute_of_day = wall.minute_of_day;

  reading.next_day_start = now + kMsPerDay;
  for (int minute = 0; minute <= 180; ++minute) {
    if (auto seconds = instant_of_local(wall.day + 1, minute)) {
      reading.next_day_start = *seconds * 1000;
      break;
    }
  }
  return reading;
}

LocalNow now_local() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  EpochMs now = std::chrono::floor<std::chrono::milliseconds>(since_epoch).count();
  return local_now_at(now, system_time_zone_name());
}

std::string system_time_zone_name() {
  if (const char* tz = std::getenv("TZ"); tz != nullptr) {
    std::string name = tz;
    if (!name.empty() && name.front() == ':') name.erase(0, 1);
    if (names_a_zone(name)) return name;
  }
  if (std::ifstream file("/etc/timezone"); file) {
    std::string line;
    std::getline(file, line);
    line = trim(line);
    if (!line.empty()) return line;
  }
  std::error_code ec;
  std::string target = std::filesystem::read_symlink("/etc/localtime", ec).string();
  if (!ec) {
    const std::string marker = "zoneinfo/";
    if (auto at = target.find(marker); at != std::string::npos) {
      std::string name = target.substr(at + marker.size());
      if (!name.empty()) return name;
    }
  }
  return "Etc/Unknown";
}

}  // namespace kestro
