#!/usr/bin/env bash
# Start-up of each program with a bad file in place of one of the files it
# reads at start-up (a pipe, a folder, an endless device), against the same
# program started with every file as the build has it, in one run: the
# table test of programs/tests/startfiles_test.cpp, its cases started one at
# a time (QM_START_FILES_TOGETHER=1) so that no case waits for another.
# Prints for each program the good start, the slowest bad case, their ratio
# and how many bad cases came up within TARGET_MS (default 3000).
# A case whose bad file makes the program show a message box of its own
# (which closes by itself after its seconds) stands in the table as it is.
# SKIP_BUILD=1 uses the build as it is; BUILD_DIR (default build). Not run
# by CI.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${SKIP_BUILD:-}" ] || bash scripts/build.sh >/dev/null
BUILD_DIR=${BUILD_DIR:-build}
TARGET_MS=${TARGET_MS:-3000}
bin="$BUILD_DIR/programs/tests.d/programs_startfiles_tests"
[ -x "$bin" ] || { echo "startfiles-bench: $bin not built" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
rc=0
QT_QPA_PLATFORM=offscreen QM_START_FILES_TOGETHER=1 "$bin" --gtest_filter='Programs/StartFiles.*' >"$out" 2>&1 || rc=$?
# Lines: "start <program>/<file>/<bad>: up after N ms (good start G ms)".
grep '^start ' "$out" | awk -v target="$TARGET_MS" '
  {
    split($2, part, "/"); prog = part[1]
    ms = $5 + 0
    if ($2 ~ /\/good:$/) { good[prog] = ms; order[++n] = prog; next }
    cases[prog]++
    if (ms <= target) within[prog]++
    if (ms > worst[prog]) { worst[prog] = ms; which[prog] = $2 }
  }
  END {
    printf "%-14s %9s %9s %7s  %s\n", "program", "good ms", "worst ms", "ratio", "bad cases within " target " ms (slowest)"
    for (i = 1; i <= n; i++) {
      p = order[i]
      printf "%-14s %9d %9d %7.2f  %d of %d (%s)\n", p, good[p], worst[p], good[p] ? worst[p] / good[p] : 0,
        within[p], cases[p], which[p]
    }
  }'
if [ "$rc" -ne 0 ]; then
  echo "startfiles-bench: the table test failed:" >&2
  grep -E '^\[  FAILED|: it |Failure' "$out" | head -20 >&2
fi
exit "$rc"
