/*
 * Holds the SQL scripts that build and extend kestro.db: two versioned scripts for the shared
 * tables, the local settings table, this program's partial indexes on open tasks, a script that
 * drops their predecessors, and the repeating-task table. The two macros spell the due-date and
 * odd-value conditions once, so that the index in kLocalIndexes and the exported kValidDueDate and
 * kOddOpenTask carry the same text. SQLite decides whether a partial index serves a query by
 * comparing the query's WHERE terms with the index's condition term by term, so any drift in the
 * wording would stop the index from being used.
 */
#include "core/store/schema.h"

namespace kestro::schema {

// Run as one batch. The tables have no foreign keys and no CHECK constraints, so the conventions
// listed in the script's leading comment hold only as far as the code that writes the rows keeps
// them.
const char* const kVersion1 = R"sql(
-- KESTRO. schema, version 1. Shared with the mobile client: never rename or retype.
-- Conventions every row follows:
--   id          stable text id made by the client: UUID version 7, lowercase hyphenated
--               (36 characters) for user records; deterministic natural keys for rows two
--               devices must agree on: daily_plan by date, daily_action by date || ':' || slot,
--               easy_day_move by date || ':' || task id.
--   *_at        instant in UTC, signed 64-bit milliseconds since the Unix epoch.
--   *_date      floating local calendar date 'YYYY-MM-DD'; it stays the same date when the
--               time zone or daylight-saving time changes.
--   version     starts at 1; every local UPDATE of the row adds 1.
--   deleted_at  tombstone: tasks and activity sessions are never deleted, and every listing
--               skips rows where it is set.
--   owner_id    NULL until the user opts into an account; this program never writes it.
--   device_id   the store's device id, written by every INSERT.
--   created_at, updated_at  both the operation's instant on INSERT; UPDATE sets updated_at.
CREATE TABLE task (
  id TEXT PRIMARY KEY NOT NULL,
  owner_id TEXT,
  title TEXT NOT NULL,
  importance INTEGER NOT NULL DEFAULT 1,
  due_date TEXT,
  estimate_minutes INTEGER,
  status TEXT NOT NULL DEFAULT 'open',
  completed_at INTEGER,
  postponed_count INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER,
  version INTEGER NOT NULL DEFAULT 1,
  device_id TEXT NOT NULL
);
CREATE INDEX idx_task_status_due ON task(status, due_date);

CREATE TABLE daily_plan (
  plan_date TEXT PRIMARY KEY NOT NULL,
  owner_id TEXT,
  time_zone TEXT NOT NULL,
  completed_at INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  version INTEGER NOT NULL DEFAULT 1,
  device_id TEXT NOT NULL
);

CREATE TABLE daily_action (
  id TEXT PRIMARY KEY NOT NULL,
  owner_id TEXT,
  plan_date TEXT NOT NULL,
  slot TEXT NOT NULL,
  action_type TEXT NOT NULL,
  task_id TEXT,
  action_key TEXT,
  minutes INTEGER,
  state TEXT NOT NULL DEFAULT 'open',
  completed_at INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  version INTEGER NOT NULL DEFAULT 1,
  device_id TEXT NOT NULL
);
CREATE INDEX idx_daily_action_date ON daily_action(plan_date);
CREATE INDEX idx_daily_action_task ON daily_action(task_id);

CREATE TABLE activity_session (
  id TEXT PRIMARY KEY NOT NULL,
  owner_id TEXT,
  session_date TEXT NOT NULL,
  activity TEXT NOT NULL,
  minutes INTEGER NOT NULL,
  source TEXT NOT NULL,
  daily_action_id TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER,
  version INTEGER NOT NULL DEFAULT 1,
  device_id TEXT NOT NULL
);
CREATE INDEX idx_activity_session_date ON activity_session(session_date);

-- What the user did with a suggestion; stays on this device. Rows are deleted outright when
-- a response is undone.
CREATE TABLE recommendation_event (
  id TEXT PRIMARY KEY NOT NULL,
  rec_key TEXT NOT NULL,
  kind TEXT NOT NULL,
  event_type TEXT NOT NULL,
  at_ms INTEGER NOT NULL,
  until_ms INTEGER,
  device_id TEXT NOT NULL
);
CREATE INDEX idx_rec_event_at ON recommendation_event(at_ms);
CREATE INDEX idx_rec_event_key ON recommendation_event(rec_key);
)sql";

// Plain text pairs with the key as primary key, so a second INSERT of an existing key fails rather
// than adding a duplicate.
const char* const kLocalSettingTable =
    "CREATE TABLE local_setting (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";

// easy_day is keyed by plan_date, so each day holds at most one record of what was replaced. Its
// moves are found through the plan_date index, and the natural id of a move allows only one row
// per date and task.
const char* const kVersion2 = R"sql(
-- KESTRO. schema, version 2: the easy day. These tables hold what an easy day replaced so
-- that it can be put back; they stay on this device and their rows are deleted outright.
CREATE TABLE easy_day (
  plan_date TEXT PRIMARY KEY NOT NULL,
  applied_at INTEGER NOT NULL,
  prior_task_id TEXT,
  prior_minutes INTEGER,
  good_was_open INTEGER NOT NULL DEFAULT 0,
  device_id TEXT NOT NULL
);

CREATE TABLE easy_day_move (
  id TEXT PRIMARY KEY NOT NULL,
  plan_date TEXT NOT NULL,
  task_id TEXT NOT NULL,
  from_date TEXT NOT NULL,
  to_date TEXT NOT NULL,
  device_id TEXT NOT NULL
);
CREATE INDEX idx_easy_day_move_date ON easy_day_move(plan_date);
)sql";

// The two conditions below appear in an index and, word for word, in the queries that use it.
// A calendar date without date(): SQLite 3.40's date() gives "2099-02-30" back unchanged, and
// an index may not call it on a text that could say 'now'. Gregorian leap years, as parse_date.
#define KESTRO_VALID_DUE_DATE                                                                   \
  "(due_date GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND substr(due_date, 6, 2) "     \
  "BETWEEN '01' AND '12' AND substr(due_date, 9, 2) BETWEEN '01' AND CASE substr(due_date, 6, " \
  "2) WHEN '02' THEN CASE WHEN substr(due_date, 1, 4) % 4 = 0 AND (substr(due_date, 1, 4) % "   \
  "100 != 0 OR substr(due_date, 1, 4) % 400 = 0) THEN '29' ELSE '28' END WHEN '04' THEN '30' "  \
  "WHEN '06' THEN '30' WHEN '09' THEN '30' WHEN '11' THEN '30' ELSE '31' END)"
// True for an open row whose ranked columns hold a type the ranking cannot compare, or whose due
// date names no day. A NULL due date passes: GLOB on NULL yields NULL, NOT NULL is still NULL, and
// an OR of NULL with false terms is not true, so such a row is not odd. A due date of a non-text
// type is caught by the typeof term instead.
#define KESTRO_ODD_OPEN_TASK                                                                   \
  "typeof(importance) != 'integer' OR typeof(postponed_count) != 'integer' OR "                \
  "typeof(created_at) != 'integer' OR typeof(estimate_minutes) NOT IN ('integer', 'null') OR " \
  "typeof(due_date) NOT IN ('text', 'null') OR NOT " KESTRO_VALID_DUE_DATE

// Every statement uses IF NOT EXISTS, so running the script on each open leaves existing indexes
// as they are. The odd-values index splices the macro between literal parentheses because the
// macro is a chain of ORs, and without them the first OR would bind with the preceding AND terms.
const char* const kLocalIndexes = R"sql(
-- Indexes of this program's own beside the shared schema: created at every open when
-- missing, so they need no schema version, and another client may ignore them. They serve
-- the recommender's narrowed read of the open tasks (its queries name these columns).
CREATE INDEX IF NOT EXISTS idx_task_open_rank
  ON task(importance, postponed_count, due_date, estimate_minutes, created_at, id)
  WHERE status = 'open' AND deleted_at IS NULL;
-- The next three hold the open-task condition's own columns as well: SQLite does not count
-- a partial index's condition as covered, and would otherwise look up the row of every entry
-- it counts or walks past.
CREATE INDEX IF NOT EXISTS idx_task_open_by_estimate ON task(estimate_minutes, status, deleted_at)
  WHERE status = 'open' AND deleted_at IS NULL;
CREATE INDEX IF NOT EXISTS idx_task_open_by_created ON task(created_at, status, deleted_at)
  WHERE status = 'open' AND deleted_at IS NULL;
CREATE INDEX IF NOT EXISTS idx_task_open_by_due ON task(due_date, status, deleted_at)
  WHERE status = 'open' AND deleted_at IS NULL;
-- Open tasks with a value the ranking cannot compare: odd types from another client, or a
-- due date that names no day. Nearly always empty.
CREATE INDEX IF NOT EXISTS idx_task_open_odd_values ON task(id)
  WHERE status = 'open' AND deleted_at IS NULL AND ()sql" KESTRO_ODD_OPEN_TASK R"sql();
)sql";

// How the check works: the GLOB fixes the width of every field, which is why plain text BETWEEN on
// the two-digit month and day gives numeric order. The % operator turns the year text into a
// number. A year divisible by 100 but not by 400 therefore caps February at '28', while one
// divisible by 400 allows '29'.
const char* const kValidDueDate = KESTRO_VALID_DUE_DATE;
const char* const kOddOpenTask = KESTRO_ODD_OPEN_TASK;
#undef KESTRO_ODD_OPEN_TASK
#undef KESTRO_VALID_DUE_DATE

// The array is kept in step by hand with the five CREATE INDEX statements in kLocalIndexes, and
// its size of 5 is fixed in the header's declaration as well.
const char* const kLocalIndexNames[5] = {"idx_task_open_rank", "idx_task_open_by_estimate",
                                         "idx_task_open_by_created", "idx_task_open_by_due",
                                         "idx_task_open_odd_values"};

// The names here differ from the present ones only by wording (idx_task_open_estimate, for
// example, against idx_task_open_by_estimate). IF EXISTS turns each drop into a no-op on a file
// that never had the index.
const char* const kDropRetiredLocalIndexes = R"sql(
DROP INDEX IF EXISTS idx_task_open_estimate;
DROP INDEX IF EXISTS idx_task_open_created;
DROP INDEX IF EXISTS idx_task_open_due;
DROP INDEX IF EXISTS idx_task_open_odd;
)sql";

// With task_id as the primary key, a task has at most one repeat row, live or tombstoned. The
// index on continues_task_id finds the occurrence that follows a given completed task without
// scanning the table. IF NOT EXISTS leaves an existing table and its rows untouched.
const char* const kRepeatTable = R"sql(
-- KESTRO. repeating tasks. Not counted in user_version: the mobile client refuses a newer
-- version but ignores a table it does not know, so this table is created whenever it is
-- missing. One row per occurrence that repeats, in the conventions of the version-1 script.
--   rule               'daily', 'weekdays', 'weekly', 'monthly' or 'days'
--   interval_days      days between occurrences for 'days' (2 to 365), else NULL
--   month_day          the day of the month a monthly series keeps (the month's last day
--                      where it is shorter)
--   continues_task_id  the completed occurrence this one follows; NULL for the first. A task
--                      is continued at most once.
CREATE TABLE IF NOT EXISTS task_repeat (
  task_id TEXT PRIMARY KEY NOT NULL,
  owner_id TEXT,
  rule TEXT NOT NULL,
  interval_days INTEGER,
  month_day INTEGER,
  continues_task_id TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER,
  version INTEGER NOT NULL DEFAULT 1,
  device_id TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_task_repeat_continues ON task_repeat(continues_task_id);
)sql";

}  // namespace kestro::schema
