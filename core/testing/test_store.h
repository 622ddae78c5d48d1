// Test support: a Store in a fresh temporary directory, and fixed clock readings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/clock/clock.h"
#include "core/store/store.h"

namespace kestro::testing {

// A temporary directory removed with everything in it when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A clock reading for local date `today` at `minute_of_day`, in a zone that equals UTC:
// now = the date's midnight + minute_of_day minutes, next day start = the next midnight.
LocalNow clock_at(const std::string& today, int minute_of_day = 600);
// The same reading moved forward by `ms` milliseconds (date and minute follow).
LocalNow advance(const LocalNow& clock, EpochMs ms);

// One win of a hand-made plan, as its daily_action row holds it.
struct WinRow {
  std::string action_type;
  std::optional<std::string> task_id;
  std::optional<std::string> action_key;
  std::optional<std::int64_t> minutes;
  std::string state = "open";
};
WinRow task_win(std::string task_id, std::string state = "open");
WinRow empty_win(std::string state = "open");
WinRow move_win(std::string activity, std::optional<std::int64_t> minutes = std::nullopt,
                std::string state = "open");
WinRow health_win(std::optional<std::string> action_key, std::string state = "open");
WinRow good_win(std::optional<std::string> action_key, std::string state = "open");

// A fixture owning a freshly opened store in its own temporary directory.
class StoreTest : public ::testing::Test {
 protected:
  StoreTest();
  Store& store() { return *store_; }
  const std::filesystem::path& dir() const { return dir_.path(); }
  // Runs one SQL statement on the store's connection and returns the first column of the
  // first row as text ("" for NULL or no row); fails the test on an SQL error.
  std::string query(const std::string& sql);
  std::int64_t query_int(const std::string& sql);
  void exec(const std::string& sql);
  // Writes the plan of `date` directly, so that a test decides every win.
  void insert_plan(const std::string& date, const WinRow& task, const WinRow& health,
                   const WinRow& good);

 private:
  TempDir dir_;
  std::optional<Store> store_;
};

}  // namespace kestro::testing
