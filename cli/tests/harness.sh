# Shared by the terminal tests, sourced after `cli` is set: a temporary folder for the test's
# data directories, a neutral language environment, and the checks' tally.
#   check NAME COMMAND...   counts COMMAND's success or reports NAME as failed
#   run DIR ARGS...         runs kestro-cli on data directory DIR; sets out, err and rc
#   finish [LABEL]          prints the tally; its status is the test's
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The language comes from the setting or the locale; start from a neutral environment.
unset LANGUAGE LC_ALL LC_MESSAGES LANG NO_COLOR

passed=0
failed=0
check() {
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name" >&2
  fi
}
run() {
  local dir=$1
  shift
  out=$("$cli" --data-dir "$dir" "$@" 2>"$work/stderr")
  rc=$?
  err=$(cat "$work/stderr")
}
contains() { [[ "$1" == *"$2"* ]]; }
holds() { eval "$1"; }  # holds 'CONDITION && CONDITION': several conditions as one check
finish() {
  echo "${1:+$1: }$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
