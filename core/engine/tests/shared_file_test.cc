// Several processes on one data folder, as the desktop program's background worker and
// kestro-cli are every day: each round starts real processes together, on a fresh folder or
// on a new day, and checks that every one of them succeeds and nothing is written twice.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine/easy_day.h"
#include "core/engine/plan.h"
#include "core/engine/task_actions.h"
#include "core/engine/today.h"
#include "core/store/tasks.h"
#include "core/testing/test_store.h"

namespace kestro {
namespace {

using testing::clock_at;
using testing::TempDir;

constexpr int kRounds = 15;

// Runs `body` in `count` child processes released at the same moment; returns how many
// failed. A child reports failure by returning an error text, which it prints.
int run_together(int count, const std::function<std::string(int)>& body) {
  int go[2];
  if (pipe(go) != 0) return count;
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      char byte;
      // Blocks until the parent closes its end, which releases every child at once.
      (void)!read(go[0], &byte, 1);
      const std::string error = body(i);
      if (!error.empty()) std::fprintf(stderr, "process %d: %s\n", i, error.c_str());
      _exit(error.empty() ? 0 : 1);
    }
    if (pid > 0) children.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  int failed = count - static_cast<int>(children.size());
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  return failed;
}

template <class T>
std::string error_of(const StoreResult<T>& result) {
  return result ? "" : result.error().text();
}

std::int64_t count(Store& store, const char* sql) {
  auto stmt = store.db().prepare(sql);
  if (!stmt) return -1;
  auto row = stmt->step();
  return row && *row ? stmt->get_int(0) : -1;
}

NewTask due_today(const std::string& title, std::int64_t estimate) {
  return NewTask{title, 1, "2025-03-10", estimate};
}

TEST(SharedFile, ThreeProcessesOpenAFreshFolderTogether) {
  const LocalNow clock = clock_at("2025-03-10");
  for (int round = 0; round < kRounds; ++round) {
    TempDir dir;
    const int failed = run_together(3, [&](int) {
      auto store = open_store(dir.path());
      if (!store) return store.error().text();
      return error_of(get_today(*store, clock, std::nullopt));
    });
    ASSERT_EQ(failed, 0) << "round " << round;
    auto store = open_store(dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(count(*store, "PRAGMA user_version"), 2);
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM local_setting WHERE key = 'device_id'"), 1);
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM daily_plan"), 1);
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM daily_action"), 3);
  }
}

TEST(SharedFile, ThreeProcessesStartANewDayTogether) {
  const LocalNow yesterday = clock_at("2025-03-09");
  const LocalNow today = clock_at("2025-03-10");
  for (int round = 0; round < kRounds; ++round) {
    TempDir dir;
    {
      auto store = open_store(dir.path());
      ASSERT_TRUE(store);
      ASSERT_TRUE(add_task(*store, yesterday, due_today("Rent", 10)));
    }
    // The first command of the day differs per process, as it does between the background
    // worker (the Today view), kestro-cli and the desktop program.
    const int failed = run_together(3, [&](int i) {
      auto store = open_store(dir.path());
      if (!store) return store.error().text();
      if (i == 1) return error_of(add_task(*store, today, due_today("Tea", 5)));
      if (i == 2) return error_of(complete_win(*store, today, "good"));
      return error_of(get_today(*store, today, std::nullopt));
    });
    ASSERT_EQ(failed, 0) << "round " << round;
    auto store = open_store(dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM daily_plan WHERE plan_date = '2025-03-10'"), 1);
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM daily_action WHERE plan_date = '2025-03-10'"), 3);
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM task"), 2);
    EXPECT_EQ(count(*store,
                    "SELECT COUNT(*) FROM daily_action WHERE id = '2025-03-10:good' AND "
                    "state = 'done'"),
              1);
  }
}

TEST(SharedFile, TwoProcessesApplyTheEasyDayTogether) {
  const LocalNow clock = clock_at("2025-03-10");
  for (int round = 0; round < kRounds; ++round) {
    TempDir dir;
    {
      auto store = open_store(dir.path());
      ASSERT_TRUE(store);
      for (const char* title : {"Rent", "Tax", "Letters", "Car"}) {
        ASSERT_TRUE(add_task(*store, clock, due_today(title, 60)));
      }
    }
    const int failed = run_together(2, [&](int) {
      auto store = open_store(dir.path());
      if (!store) return store.error().text();
      return error_of(apply_easy_day(*store, clock, {}));
    });
    ASSERT_EQ(failed, 0) << "round " << round;
    auto store = open_store(dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM easy_day"), 1);
    // The anchor stays; the other three move once each.
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM easy_day_move"), 3);
    EXPECT_EQ(count(*store, "SELECT COUNT(*) FROM task WHERE due_date = '2025-03-10'"), 1);
  }
}

}  // namespace
}  // namespace kestro
