// The schema scripts of kestro.db. The schema is a contract shared with the mobile client:
// table names, column names, types, defaults and the order of creation are never changed,
// only extended by a new version with its own migration script.
#pragma once

namespace kestro::schema {

// Version 1: the planner's records, then the local settings table.
extern const char* const kVersion1;
extern const char* const kLocalSettingTable;
// Version 2: the record of what an easy day replaced, so that it can be put back.
extern const char* const kVersion2;
// This program's own indexes, outside the versions: run at every open where one is missing
// ("IF NOT EXISTS"), and their names, by which an open finds them all present.
extern const char* const kLocalIndexes;
extern const char* const kLocalIndexNames[5];
// SQL conditions on a task row, as the indexes above spell them: a due date that names a
// calendar day (false or null otherwise), and a row that idx_task_open_odd_values holds.
extern const char* const kValidDueDate;
extern const char* const kOddOpenTask;
// Drops the indexes that earlier versions of this program made and the present ones replace
// (see drop_retired_indexes).
extern const char* const kDropRetiredLocalIndexes;
// Repeating tasks: created whenever missing, outside the versions (see the script).
extern const char* const kRepeatTable;

}  // namespace kestro::schema
