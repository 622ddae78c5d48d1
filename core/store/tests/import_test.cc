#include "core/store/import.h"

#include <functional>

#include <gtest/gtest.h>

#include "core/engine/plan.h"
#include "core/store/export.h"
#include "core/store/sqlite.h"
#include "core/store/tasks.h"
#include "core/testing/test_store.h"

namespace kestro {
namespace {

using testing::clock_at;
using testing::StoreTest;
using testing::TempDir;
using Kind = ImportError::Kind;

// One row in every exported table, with the values that are easy to lose on the way:
// nulls, a tombstone, text beyond ASCII, a very large instant.
void fill(const std::function<void(const std::string&)>& exec) {
  exec(
      "INSERT INTO task (id, title, importance, due_date, estimate_minutes, status, "
      "completed_at, postponed_count, created_at, updated_at, deleted_at, version, device_id) "
      "VALUES ('t1', 'Zalij cvijeće ☘', 2, '2026-03-14', 30, 'open', NULL, 1, 100, 200, NULL, "
      "3, 'dev-a'), ('t2', 'Pay rent', 1, NULL, NULL, 'done', 9007199254740993, 0, 101, 150, "
      "160, 2, 'dev-a');"
      "INSERT INTO daily_plan (plan_date, time_zone, completed_at, created_at, updated_at, "
      "version, device_id) VALUES ('2026-03-14', 'Europe/Zagreb', NULL, 100, 100, 1, 'dev-a');"
      "INSERT INTO daily_action (id, plan_date, slot, action_type, task_id, action_key, "
      "minutes, state, completed_at, created_at, updated_at, version, device_id) VALUES "
      "('2026-03-14:task', '2026-03-14', 'task', 'task', 't1', NULL, NULL, 'open', NULL, 100, "
      "100, 1, 'dev-a');"
      "INSERT INTO recommendation_event (id, rec_key, kind, event_type, at_ms, until_ms, "
      "device_id) VALUES ('e1', 'task:t1', 'task', 'postpone', 120, 180, 'dev-a');"
      "INSERT INTO easy_day (plan_date, applied_at, prior_task_id, prior_minutes, "
      "good_was_open, device_id) VALUES ('2026-03-14', 130, 't2', 20, 1, 'dev-a');"
      "INSERT INTO easy_day_move (id, plan_date, task_id, from_date, to_date, device_id) VALUES "
      "('2026-03-14:t1', '2026-03-14', 't1', '2026-03-14', '2026-03-16', 'dev-a');"
      "INSERT INTO activity_session (id, session_date, activity, minutes, source, "
      "daily_action_id, created_at, updated_at, deleted_at, version, device_id) VALUES "
      "('s1', '2026-03-13', 'walk', 20, 'plan', NULL, 90, 90, NULL, 1, 'dev-a');"
      "INSERT INTO task_repeat (task_id, rule, interval_days, month_day, continues_task_id, "
      "created_at, updated_at, deleted_at, version, device_id) VALUES ('t1', 'days', 3, 14, "
      "NULL, 100, 100, NULL, 1, 'dev-a');");
}

class ImportTest : public StoreTest {
 protected:
  std::string exported(Store& from) {
    auto document = export_document(from, 0);
    EXPECT_TRUE(document) << document.error().text();
    return document ? document->dump(2) : "";
  }
  std::string filled_export() {
    fill([&](const std::string& sql) { exec(sql); });
    return exported(store());
  }
  Store fresh_store(const TempDir& dir) {
    auto opened = open_store(dir.path());
    EXPECT_TRUE(opened) << opened.error().text();
    return std::move(opened).value();
  }
};

TEST_F(ImportTest, IntoAnEmptyStoreExportGivesTheSameDocumentBack) {
  const std::string document = filled_export();
  TempDir other_dir;
  Store other = fresh_store(other_dir);
  auto imported = import_document(other, document, ImportMode::kIntoEmpty);
  ASSERT_TRUE(imported) << imported.error().detail;
  EXPECT_EQ(imported->added, 9);
  // Also the device id: the restored store continues the records it was given.
  Store reopened = fresh_store(other_dir);
  EXPECT_EQ(exported(reopened), document);
}

TEST_F(ImportTest, IntoAStoreWithRecordsNeedsMerge) {
  const std::string document = filled_export();
  auto imported = import_document(store(), document, ImportMode::kIntoEmpty);
  ASSERT_FALSE(imported);
  EXPECT_EQ(imported.error().kind, Kind::kNotEmpty);
}

// Merge keeps, for a key on both sides, the higher version, then the later update; a row
// of a table without versions stays as stored; new keys are added.
TEST_F(ImportTest, MergeKeepsTheNewerRowOfEachKey) {
  struct Case {
    const char* name;
    int file_version;
    int file_updated;
    const char* kept_title;
  };
  const Case cases[] = {
      {"higher version wins over a later update", 4, 50, "from file"},
      {"lower version loses to it", 2, 900, "stored"},
      {"same version: the later update wins", 3, 201, "from file"},
      {"same version, same update: the stored row stays", 3, 200, "stored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Store target = fresh_store(dir);
    fill([&](const std::string& sql) { ASSERT_TRUE(target.db().exec(sql.c_str())); });
    // The stored t1: version 3, updated 200.
    auto document = export_document(target, 0);
    ASSERT_TRUE(document);
    auto& tasks = (*document)["tasks"];
    tasks[0]["title"] = "from file";
    tasks[0]["version"] = c.file_version;
    tasks[0]["updated_at"] = c.file_updated;
    OrderedJson added = tasks[1];
    added["id"] = "t3";
    added["title"] = "new one";
    tasks.push_back(added);
    (*document)["recommendationEvents"][0]["until_ms"] = 999;
    ASSERT_TRUE(target.db().exec("UPDATE task SET title = 'stored' WHERE id = 't1'"));

    auto merged = import_document(target, document->dump(), ImportMode::kMerge);
    ASSERT_TRUE(merged) << merged.error().detail;
    auto title =
        sql::read_row(target.db(), "SELECT title FROM task WHERE id = 't1'", sql::first_text);
    ASSERT_TRUE(title && *title);
    EXPECT_EQ(**title, c.kept_title);
    auto count = sql::read_row(target.db(), "SELECT count(*) FROM task", sql::first_int);
    EXPECT_EQ(**count, 3);
    auto until =
        sql::read_row(target.db(), "SELECT until_ms FROM recommendation_event", sql::first_int);
    EXPECT_EQ(**until, 180);
    EXPECT_EQ(merged->added, 1);
    EXPECT_EQ(merged->replaced, std::string(c.kept_title) == "from file" ? 1 : 0);
  }
}

// A bad file is refused with its kind, and the store is exactly as it was.
TEST_F(ImportTest, EachBadFileIsRefusedAndChangesNothing) {
  const std::string good = filled_export();
  exec("DELETE FROM easy_day_move");
  const std::string before = exported(store());
  auto with = [&](const std::function<void(Json&)>& change) {
    Json document = Json::parse(good);
    change(document);
    return document.dump();
  };
  struct Case {
    const char* name;
    std::string text;
    Kind kind;
    const char* detail = nullptr;  // checked where the wording is the point
  };
  const Case cases[] = {
      {"empty", "", Kind::kTruncated},
      {"cut inside a string", good.substr(0, good.find("Zalij") + 3), Kind::kTruncated},
      {"cut between members", good.substr(0, good.find("\"dailyPlans\"")), Kind::kTruncated},
      {"last bracket missing", good.substr(0, good.rfind('}')), Kind::kTruncated},
      {"not JSON", "KESTRO backup\n", Kind::kMalformed},
      {"text after the document", good + "}", Kind::kMalformed},
      {"a member given twice", "{\"schemaVersion\": 2, \"schemaVersion\": 2}", Kind::kMalformed},
      {"an array", "[]", Kind::kForeign},
      {"another program's JSON", "{\"name\": \"todo\", \"items\": []}", Kind::kForeign},
      {"a member unknown", with([](Json& d) { d["notes"] = Json::array(); }), Kind::kForeign},
      {"a table missing", with([](Json& d) { d.erase("tasks"); }), Kind::kForeign},
      {"a column unknown", with([](Json& d) { d["tasks"][0]["colour"] = "red"; }), Kind::kForeign},
      {"a truth value for a number", with([](Json& d) { d["tasks"][0]["importance"] = true; }),
       Kind::kForeign,
       "\"tasks\" item 1: member \"importance\": expected an integer, found a boolean"},
      {"a number for a text", with([](Json& d) { d["tasks"][0]["due_date"] = 20260314; }),
       Kind::kForeign},
      {"null where the column has a default",
       with([](Json& d) { d["tasks"][0]["importance"] = nullptr; }), Kind::kForeign,
       "\"tasks\" item 1: member \"importance\": expected an integer, found null"},
      {"a required column missing", with([](Json& d) { d["tasks"][0].erase("title"); }),
       Kind::kForeign},
      {"a key null", with([](Json& d) { d["tasks"][0]["id"] = nullptr; }), Kind::kForeign},
      {"a key twice", with([](Json& d) { d["tasks"][1]["id"] = "t1"; }), Kind::kForeign},
      {"a row not an object", with([](Json& d) { d["tasks"][0] = 5; }), Kind::kForeign},
      {"schema version 0", with([](Json& d) { d["schemaVersion"] = 0; }), Kind::kForeign},
      {"schema version as text", with([](Json& d) { d["schemaVersion"] = "2"; }), Kind::kForeign,
       "member \"schemaVersion\": expected an integer, found a string"},
      {"an empty id", with([](Json& d) { d["tasks"][0]["id"] = ""; }), Kind::kForeign,
       "\"tasks\" item 1: member \"id\" is empty"},
      {"a repeat interval out of range",
       with([](Json& d) { d["repeats"][0]["interval_days"] = -3; }), Kind::kForeign,
       "\"repeats\" item 1: member \"interval_days\": repeat interval out of range"},
      {"every few days without an interval",
       with([](Json& d) { d["repeats"][0]["interval_days"] = nullptr; }), Kind::kForeign,
       "\"repeats\" item 1: member \"interval_days\": repeat interval out of range"},
      {"an unknown repeat rule", with([](Json& d) { d["repeats"][0]["rule"] = "fortnightly"; }),
       Kind::kForeign,
       "\"repeats\" item 1: member \"rule\": expected daily, weekdays, weekly, monthly or days, "
       "found \"fortnightly\""},
      {"newer schema", with([](Json& d) { d["schemaVersion"] = 3; }), Kind::kNewer},
  };
  for (const Case& c : cases) {
    for (ImportMode mode : {ImportMode::kIntoEmpty, ImportMode::kMerge}) {
      SCOPED_TRACE(std::string(c.name) + (mode == ImportMode::kMerge ? " (merge)" : ""));
      auto imported = import_document(store(), c.text, mode);
      ASSERT_FALSE(imported);
      EXPECT_EQ(imported.error().kind, c.kind) << imported.error().detail;
      if (c.detail != nullptr) {
        EXPECT_EQ(imported.error().detail, c.detail);
      }
      EXPECT_EQ(exported(store()), before);
    }
  }
}

// Another client shares the tables and may leave values this program never writes: a
// fraction or a word in a column of numbers, numbers out of range, a date that is no date, a
// status of its own. This program still reads such rows, so an export of them must import
// again exactly.
TEST_F(ImportTest, OddValuesOfAnotherClientComeBackExactly) {
  exec(
      "INSERT INTO task (id, title, importance, due_date, estimate_minutes, status, "
      "postponed_count, created_at, updated_at, device_id) VALUES "
      "('odd-1', ' ', 7, 'someday', 12.5, 'archived', 0, 1, 1, 'dev-b'), "
      "('odd-2', 'Words', 'high', '2026-02-30', -5, 'open', 1.5, 1, 1, 'dev-b'), "
      "('odd-3', printf('%.5000c', 'x'), 1, NULL, 1.0e21, 'done', 0, 1, 1, 'dev-b')");
  const std::string document = exported(store());
  TempDir dir;
  {
    Store target = fresh_store(dir);
    auto imported = import_document(target, document, ImportMode::kIntoEmpty);
    ASSERT_TRUE(imported) << imported.error().detail;
  }
  Store reopened = fresh_store(dir);
  EXPECT_EQ(exported(reopened), document);
}

// What another client may write and this program still lists and edits: nulls where this
// program writes values, a member left out so that the column's default applies, a title
// with spaces round it, an interval beside a rule that counts none.
TEST_F(ImportTest, RowsTheProgramCanStillEditAreAccepted) {
  Json document = Json::parse(filled_export());
  Json& task = document["tasks"][0];
  task["title"] = "  Zalij cvijeće  ";
  task["due_date"] = nullptr;
  task["estimate_minutes"] = nullptr;
  task["owner_id"] = "account-1";
  task.erase("importance");
  task.erase("status");
  Json& repeat = document["repeats"][0];
  repeat["rule"] = "weekly";
  repeat["interval_days"] = -3;
  repeat["month_day"] = nullptr;
  TempDir dir;
  Store target = fresh_store(dir);
  auto imported = import_document(target, document.dump(), ImportMode::kIntoEmpty);
  ASSERT_TRUE(imported) << imported.error().detail;
  auto fields = task_fields(target, "t1");
  ASSERT_TRUE(fields && *fields);
  auto valid = validate_task(**fields);
  EXPECT_TRUE(valid) << valid.error().text();
}

// A store that was only opened holds the plan made for its first day and nothing else. That
// plan is no one's work, so an exact import may take its place; anything done with it, or a
// plan that did not come about that way, counts as records.
TEST_F(ImportTest, OnlyAnUntouchedAutomaticPlanIsNoRecord) {
  const LocalNow today = clock_at("2026-03-14");  // the date of the file's own plan
  struct Case {
    const char* name;
    std::function<StoreResult<void>(Store&)> act;
    bool records;
  };
  const Case cases[] = {
      {"only opened", [](Store&) { return StoreResult<void>(); }, false},
      {"a win done", [&](Store& s) { return complete_win(s, today, "good"); }, true},
      {"a win done and opened again",
       [&](Store& s) -> StoreResult<void> {
         KESTRO_TRY(complete_win(s, today, "good"));
         return reopen_win(s, today, "good");
       },
       true},
      {"a win replaced", [&](Store& s) { return replace_win(s, today, "good"); }, true},
      {"opened on a second day", [](Store& s) { return ensure_plan(s, clock_at("2026-03-15")); },
       true},
      {"a plan another device made",
       [](Store& s) { return s.db().exec("UPDATE daily_plan SET device_id = 'dev-b'"); }, true},
  };
  const std::string document = filled_export();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    {
      Store target = fresh_store(dir);
      ASSERT_TRUE(ensure_plan(target, today));
      auto acted = c.act(target);
      ASSERT_TRUE(acted) << acted.error().text();
      auto holds = has_records(target);
      ASSERT_TRUE(holds) << holds.error().text();
      EXPECT_EQ(*holds, c.records);
      auto imported = import_document(target, document, ImportMode::kIntoEmpty);
      EXPECT_EQ(imported.has_value(), !c.records);
    }
    if (!c.records) {
      // The file's plan of the same date took the automatic one's place: no wins of the
      // automatic plan beside it, nothing of the file lost.
      Store reopened = fresh_store(dir);
      EXPECT_EQ(exported(reopened), document);
    }
  }
}

// A failure met while writing (here another process's constraint on a table) rolls back
// the rows already written.
TEST_F(ImportTest, AFailureWhileWritingRollsBackTheRowsBefore) {
  const std::string document = filled_export();
  TempDir dir;
  Store target = fresh_store(dir);
  ASSERT_TRUE(
      target.db().exec("CREATE TRIGGER refuse BEFORE INSERT ON activity_session "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  auto imported = import_document(target, document, ImportMode::kIntoEmpty);
  ASSERT_FALSE(imported);
  EXPECT_EQ(imported.error().kind, Kind::kStore);
  auto holds = has_records(target);
  ASSERT_TRUE(holds);
  EXPECT_FALSE(*holds);
}

}  // namespace
}  // namespace kestro
