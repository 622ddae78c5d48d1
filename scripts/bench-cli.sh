#!/usr/bin/env bash
# Whole-process speed of `kestro-cli now` beside the process floor (`kestro-cli --version`, which
# opens nothing), measured side by side in one hyperfine run on three stores:
#   small    10 open tasks
#   history  500 open and 10,000 done
#   backlog  10,000 open
# Prints hyperfine's table, then per store the mean wall and CPU time, their ratios to the
# floor, and the peak resident memory; with valgrind installed also each command's instruction
# count, the steadiest figure on a busy machine. For scale it also times the cheapest command
# that opens the store (`call get_preferences` on the small one). Figures only, never a verdict; the goals
# are at most 1.3x the floor's CPU time for the first two stores and 2.0x for the third. With Taskwarrior
# installed (Debian's `taskwarrior`; the script tries to install it when run as root and
# KESTRO_BENCH_TASKWARRIOR=1), it also times `task limit:1 next` on the same tasks in the same
# run. Builds an optimised kestro-cli in build/bench, or times the one that KESTRO_CLI names.
# Usage: bash scripts/bench-cli.sh [extra hyperfine options, e.g. --runs 200]
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/deps.sh
install_deps

if [ -n "${KESTRO_CLI:-}" ]; then
  cli=$(realpath "$KESTRO_CLI")
else
  cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRO_BENCH=ON >/dev/null
  cmake --build build/bench --target kestro-cli -j "$(nproc)"
  cli=$PWD/build/bench/cli/kestro-cli
fi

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

# Taskwarrior on the same tasks: each store exported by kestro-cli and imported into its own
# Taskwarrior data folder (due dates, priority H/L for important/low, done tasks completed).
task_bin=$(command -v task || true)
if [ -z "$task_bin" ] && [ "${KESTRO_BENCH_TASKWARRIOR:-0}" = 1 ] && [ "$(id -u)" -eq 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq taskwarrior >/dev/null 2>&1 || true
  task_bin=$(command -v task || true)
fi
taskwarrior_commands=()
if [ -n "$task_bin" ]; then
  for name in small history backlog; do
    mkdir -p "$work/tw-$name"
    printf 'data.location=%s\nconfirmation=off\nverbose=nothing\ngc=off\nhooks=off\nnews.version=2.6.2\n' \
      "$work/tw-$name" >"$work/tw-$name.rc"
    "$cli" --data-dir "$work/$name" export | node -e '
      const doc = JSON.parse(require("fs").readFileSync(0, "utf8"));
      const stamp = (ms) => new Date(ms).toISOString().replace(/[-:]/g, "").replace(/\.\d+/, "");
      for (const t of doc.tasks) {
        const out = { description: t.title, status: t.status === "done" ? "completed" : "pending",
                      entry: stamp(t.created_at) };
        if (t.status === "done") out.end = stamp(t.completed_at);
        if (t.due_date) out.due = t.due_date.replace(/-/g, "") + "T000000Z";
        if (t.importance === 2) out.priority = "H";
        if (t.importance === 0) out.priority = "L";
        console.log(JSON.stringify(out));
      }' >"$work/tw-$name.json"
    TASKRC="$work/tw-$name.rc" "$task_bin" import "$work/tw-$name.json" >/dev/null 2>&1
    taskwarrior_commands+=(-n "task-$name" "env TASKRC=$work/tw-$name.rc $task_bin limit:1 next")
  done
else
  echo "Taskwarrior not installed: its column is left out (KESTRO_BENCH_TASKWARRIOR=1 as root installs it)."
fi

hyperfine -N --warmup 10 --min-runs 50 --export-json "$work/times.json" "$@" \
  -n floor "$cli --version" \
  -n open "$cli --data-dir $work/small call get_preferences" \
  -n small "$cli --data-dir $work/small now" \
  -n history "$cli --data-dir $work/history now" \
  -n backlog "$cli --data-dir $work/backlog now" \
  "${taskwarrior_commands[@]}"

# Peak resident memory, the median of a few runs each.
peak_kb() {
  for _ in 1 2 3 4 5; do /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; done | sort -n | sed -n 3p
}
{
  echo "floor $(peak_kb "$cli" --version)"
  for name in small history backlog; do
    echo "$name $(peak_kb "$cli" --data-dir "$work/$name" now)"
  done
} >"$work/memory.txt"

# Instructions counted by callgrind, one run each: unlike time, they hardly move with the load
# of the machine, so they are the figure to compare changes by. Left out without valgrind.
: >"$work/instructions.txt"
if command -v valgrind >/dev/null; then
  count_instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
      sed -n 's/.*refs: *\([0-9,]*\).*/\1/p' | tr -d ,
  }
  {
    echo "floor $(count_instructions "$cli" --version)"
    echo "open $(count_instructions "$cli" --data-dir "$work/small" call get_preferences)"
    for name in small history backlog; do
      echo "$name $(count_instructions "$cli" --data-dir "$work/$name" now)"
    done
  } >"$work/instructions.txt"
else
  echo "valgrind not installed: instruction counts are left out."
fi

# Wall time is what a person waits for; CPU time (user + system) is steadier on a busy machine.
node -e '
  const fs = require("fs");
  const runs = JSON.parse(fs.readFileSync(process.argv[1], "utf8")).results;
  // Lines of "name number".
  const figures = (path) => Object.fromEntries(fs.readFileSync(path, "utf8").trim().split("\n")
    .filter(Boolean).map((line) => line.split(" ")).map(([name, n]) => [name, Number(n)]));
  const memory = figures(process.argv[2]);
  const instructions = figures(process.argv[3]);
  const wall = Object.fromEntries(runs.map((r) => [r.command, r.mean * 1000]));
  const cpu = Object.fromEntries(runs.map((r) => [r.command, (r.user + r.system) * 1000]));
  const goals = { small: 1.3, history: 1.3, backlog: 2.0 };
  const mb = (kb) => (kb / 1024).toFixed(1);
  console.log(`floor    wall ${wall.floor.toFixed(2)} ms, cpu ${cpu.floor.toFixed(2)} ms, ` +
    `peak RSS ${mb(memory.floor)} MB`);
  console.log(`open     wall ${wall.open.toFixed(2)} ms (${(wall.open / wall.floor).toFixed(2)}x)` +
    `  cpu ${cpu.open.toFixed(2)} ms (${(cpu.open / cpu.floor).toFixed(2)}x)` +
    "  (the store opened and one row read: what every command pays)");
  for (const name of ["small", "history", "backlog"]) {
    let line = `${name.padEnd(8)} wall ${wall[name].toFixed(2)} ms (${(wall[name] / wall.floor).toFixed(2)}x)` +
      `  cpu ${cpu[name].toFixed(2)} ms (${(cpu[name] / cpu.floor).toFixed(2)}x, goal <= ${goals[name]})` +
      `  peak RSS ${mb(memory[name])} MB`;
    const tw = "task-" + name;
    if (wall[tw] !== undefined) {
      line += `  Taskwarrior ${wall[tw].toFixed(2)} ms: kestro-cli ${(wall[tw] / wall[name]).toFixed(1)}x faster`;
    }
    console.log(line);
  }
  if (instructions.floor) {
    const million = (n) => (n / 1e6).toFixed(2);
    console.log("instructions (callgrind): " + ["floor", "open", "small", "history", "backlog"]
      .map((name) => name === "floor" ? `floor ${million(instructions.floor)} M`
        : `${name} ${million(instructions[name])} M (${(instructions[name] / instructions.floor).toFixed(2)}x)`)
      .join(", "));
  }' "$work/times.json" "$work/memory.txt" "$work/instructions.txt"
