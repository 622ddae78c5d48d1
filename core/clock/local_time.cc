// Reading the clock in local time. The one subtle step is the next day start: local
// midnight may not exist (clocks jump forward across it) or may occur twice (clocks turned
// back), so the instant of a local wall-clock time is found from every UTC offset in force
// around it, keeping the candidates that really map back to that wall-clock time. Zones that
// count leap seconds ("right/...") shift the wall clock by a few seconds against the offset,
// so each candidate is corrected by what the real conversion says before it is checked.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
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
  std::int64_t seconds;  // the wall clock as seconds since 1970-01-01 00:00:00 local
  long utc_offset;       // seconds east of UTC
};

WallClock local_wall_clock(std::int64_t unix_seconds) {
  time_t t = static_cast<time_t>(unix_seconds);
  struct tm local {};
  localtime_r(&t, &local);
  // Counted by the calendar, not with timegm: under a zone with leap seconds timegm counts
  // them too, and the wall clock it gives back would look exact where it is not.
  const DayNumber day = civil_day(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1),
                                  static_cast<unsigned>(local.tm_mday));
  const int minute_of_day = local.tm_hour * 60 + local.tm_min;
  return {day, minute_of_day, day * kSecondsPerDay + minute_of_day * 60 + local.tm_sec,
          local.tm_gmtoff};
}

// The earliest instant (in seconds) whose local wall-clock time is `day` at `minute`:00, or
// none when that local time does not exist.
std::optional<std::int64_t> instant_of_local(DayNumber day, int minute) {
  const std::int64_t target = day * kSecondsPerDay + minute * 60;
  std::vector<long> offsets;
  for (std::int64_t probe : {target - kSecondsPerDay, target, target + kSecondsPerDay}) {
    long offset = local_wall_clock(probe).utc_offset;
    if (std::find(offsets.begin(), offsets.end(), offset) == offsets.end()) {
      offsets.push_back(offset);
    }
  }
  std::optional<std::int64_t> earliest;
  for (long offset : offsets) {
    // A few corrections reach the instant even where leap seconds move the wall clock; inside
    // a gap they never settle on the target, which is how a missing local time shows.
    std::int64_t candidate = target - offset;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const std::int64_t miss = local_wall_clock(candidate).seconds - target;
      if (miss == 0) {
        if (!earliest || candidate < *earliest) earliest = candidate;
        break;
      }
      candidate -= miss;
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

constexpr const char* kZoneInfo = "/usr/share/zoneinfo/";

// Whether `path` holds compiled zone rules (every TZif file starts with these four bytes);
// the zone folder also holds tables and notes that are no zone.
bool is_zone_file(const std::string& path) {
  // Plain calls: an ifstream costs more than the rest of a reading of the clock.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char magic[4] = {};
  const ssize_t got = ::pread(fd, magic, sizeof magic, 0);
  ::close(fd);
  return got == sizeof magic && std::string_view(magic, sizeof magic) == "TZif";
}

// "posix/X" holds the same rules as X, and "right/X" the same civil time counted with leap
// seconds; either way the zone the user lives in is X.
std::string without_variant(std::string name) {
  for (std::string_view variant : {"posix/", "right/"}) {
    if (name.starts_with(variant)) return name.substr(variant.size());
  }
  return name;
}

// The zone name of a path below a "zoneinfo/" folder, when the path holds zone rules.
std::optional<std::string> name_below_zoneinfo(const std::string& path) {
  const std::string marker = "zoneinfo/";
  const auto at = path.rfind(marker);
  if (at == std::string::npos || !is_zone_file(path)) return std::nullopt;
  std::string name = without_variant(path.substr(at + marker.size()));
  if (name.empty()) return std::nullopt;
  return name;
}

// The name TZ gives, or none when TZ does not name a zone (a POSIX rule such as
// "CET-1CEST,M3.5.0,M10.5.0/3", or a word that is no zone, such as "localtime").
std::optional<std::string> zone_named_by_tz(std::string tz) {
  if (!tz.empty() && tz.front() == ':') tz.erase(0, 1);
  if (tz.empty()) return std::nullopt;
  if (tz.front() == '/') return name_below_zoneinfo(tz);
  const std::string file = kZoneInfo + tz;
  if (tz.find("..") != std::string::npos || !is_zone_file(file)) return std::nullopt;
  // Debian's zoneinfo/localtime leads out of the folder to /etc/localtime: the zone is what
  // that names, not "localtime".
  std::error_code ec;
  const auto target = std::filesystem::read_symlink(file, ec);
  if (!ec && target.is_absolute() && !target.string().starts_with(kZoneInfo)) {
    const auto resolved = std::filesystem::canonical(file, ec);
    return ec ? std::nullopt : name_below_zoneinfo(resolved.string());
  }
  return without_variant(tz);
}

bool same_content(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary);
  std::ifstream fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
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

std::optional<TimeZoneFollower::Stamp> TimeZoneFollower::stamp_of(const std::string& path) {
  struct stat file {};
  if (path.empty() || ::stat(path.c_str(), &file) != 0) return std::nullopt;
  return Stamp{static_cast<std::uint64_t>(file.st_dev), static_cast<std::uint64_t>(file.st_ino),
               static_cast<std::int64_t>(file.st_mtim.tv_sec) * 1000000000 + file.st_mtim.tv_nsec,
               static_cast<std::int64_t>(file.st_size)};
}

void TimeZoneFollower::follow() {
  const char* raw = std::getenv("TZ");
  if (raw == nullptr) {
    // glibc looks at /etc/localtime again and rereads it when it is another file or changed.
    ::tzset();
    looked_ = true;
    tz_.reset();
    return;
  }
  const std::string tz = raw;
  const std::string spec = !tz.empty() && tz.front() == ':' ? tz.substr(1) : tz;
  const char* tzdir = std::getenv("TZDIR");
  const std::string folder = tzdir != nullptr && *tzdir != '\0' ? tzdir : "/usr/share/zoneinfo";
  // The same file spelt another way: absolute, or with one more leading slash.
  const std::string other_spelling =
      spec.empty() ? "" : (spec.front() == '/' ? "/" + spec : folder + "/" + spec);
  const std::optional<Stamp> stamp =
      spec.empty() ? std::nullopt : stamp_of(spec.front() == '/' ? spec : folder + "/" + spec);
  const bool file_changed = looked_ && tz_ == tz && stamp && stamp != stamp_;
  if (file_changed && !other_spelling.empty()) {
    // glibc reads the zone again only when TZ's text changes: a moment under another
    // spelling of the same file makes it read the file anew (both name the same rules, so a
    // reading in between is right either way), then the user's own text is put back. The
    // variable exists already, so its entry is replaced in place.
    ::setenv("TZ", other_spelling.c_str(), 1);
    ::tzset();
    ::setenv("TZ", tz.c_str(), 1);
  }
  ::tzset();
  looked_ = true;
  tz_ = tz;
  stamp_ = stamp;
}

std::string system_time_zone_name() {
  constexpr const char* kUnknown = "Etc/Unknown";
  // With TZ set, its rules are the ones in use, whatever the system's own setting says.
  if (const char* tz = std::getenv("TZ"); tz != nullptr) {
    return zone_named_by_tz(tz).value_or(kUnknown);
  }
  // Without TZ, /etc/localtime is in use: its link names the zone, and /etc/timezone counts
  // only when it names the same rules.
  std::error_code ec;
  const auto target = std::filesystem::read_symlink("/etc/localtime", ec);
  if (!ec) {
    const std::filesystem::path resolved =
        target.is_absolute() ? target : std::filesystem::path("/etc") / target;
    if (auto name = name_below_zoneinfo(resolved.lexically_normal().string())) return *name;
  }
  if (std::ifstream file("/etc/timezone"); file) {
    std::string line;
    std::getline(file, line);
    line = trim(line);
    if (auto name = zone_named_by_tz(line);
        name && same_content(kZoneInfo + line, "/etc/localtime")) {
      return *name;
    }
  }
  return kUnknown;
}

}  // namespace kestro
