#!/usr/bin/env bash
# Whole-process speed of `kestro-cli now` beside the process floor (`kestro-cli --version`, which
# opens nothing), measured side by side in one hyperfine run on three stores:
#   small    10 open tasks
#   history  500 open and 10,000 done
#   backlog  10,000 open
# Prints hyperfine's table, then per store the mean wall and CPU time and their ratios to the
# floor. Figures only, never a verdict; the goals are at most 1.5x the floor for the first two
# stores and 2.5x for the third. Builds an optimised kestro-cli in build/bench.
# Usage: bash scripts/bench-cli.sh [extra hyperfine options, e.g. --runs 200]
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/deps.sh
install_deps

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRO_BENCH=ON >/dev/null
cmake --build build/bench --target kestro-cli -j "$(nproc)"
cli=$PWD/build/bench/cli/kestro-cli

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A store made by the program itself, then filled in one SQL transaction: `open` open tasks
# and `done` done ones, with a spread of due dates, importance and estimates. Ids follow the
# version-7 layout so that the program reads them as its own.
make_store() {
  local dir=$1 open=$2 done=$3
  "$cli" --data-dir "$dir" call get_preferences >/dev/null  # creates and migrates the file
  sqlite3 "$dir/kestro.db" <<SQL
PRAGMA journal_mode = WAL;
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $open + $done)
INSERT INTO task (id, title, importance, due_date, estimate_minutes, status, completed_at,
                  created_at, updated_at, device_id)
SELECT printf('0190%04x-0000-7000-8000-%012x', i % 65536, i),
       'Task ' || i,
       i % 3,
       CASE WHEN i % 4 = 0 THEN date('now', '+' || (i % 40) || ' days') END,
       CASE WHEN i % 2 = 0 THEN 10 + (i % 6) * 10 END,
       CASE WHEN i <= $open THEN 'open' ELSE 'done' END,
       CASE WHEN i <= $open THEN NULL ELSE 1700000000000 + i * 60000 END,
       1700000000000 + i * 1000, 1700000000000 + i * 1000,
       (SELECT value FROM local_setting WHERE key = 'device_id')
FROM n;
COMMIT;
SQL
  "$cli" --data-dir "$dir" now >/dev/null  # today's plan exists before timing starts
}

make_store "$work/small" 10 0
make_store "$work/history" 500 10000
make_store "$work/backlog" 10000 0

hyperfine -N --warmup 10 --min-runs 50 --export-json "$work/times.json" "$@" \
  -n floor "$cli --version" \
  -n small "$cli --data-dir $work/small now" \
  -n history "$cli --data-dir $work/history now" \
  -n backlog "$cli --data-dir $work/backlog now"

# Wall time is what a person waits for; CPU time (user + system) is steadier on a busy machine.
node -e '
  const runs = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).results;
  const wall = Object.fromEntries(runs.map((r) => [r.command, r.mean * 1000]));
  const cpu = Object.fromEntries(runs.map((r) => [r.command, (r.user + r.system) * 1000]));
  const goals = { small: 1.5, history: 1.5, backlog: 2.5 };
  console.log(`floor    wall ${wall.floor.toFixed(2)} ms, cpu ${cpu.floor.toFixed(2)} ms`);
  for (const name of ["small", "history", "backlog"]) {
    const ratio = wall[name] / wall.floor;
    const cpuRatio = cpu[name] / cpu.floor;
    console.log(`${name.padEnd(8)} wall ${wall[name].toFixed(2)} ms  ratio ${ratio.toFixed(2)}` +
      `  (cpu ${cpu[name].toFixed(2)} ms, ratio ${cpuRatio.toFixed(2)})  goal <= ${goals[name]}`);
  }' "$work/times.json"
