#!/usr/bin/env bash
# Start-up of the editor to its shown main window (its first paint), against
# a trivial Qt widget program (menu bar, tool bar, status bar) started the
# same way in the same run. Each program prints the milliseconds from the
# moment this script started it (QM_STARTUP_T0) to its first paint and ends.
# Prints the median of each, the ratio and whether the editor stays under
# the target of 2 seconds. RUNS sets the number of runs (default 10).
# Runs on $DISPLAY, or on a virtual display when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${QM_BENCH_INNER:-}" ]; then
  bash scripts/build.sh >/dev/null
  QM_BENCH_INNER=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi
[ -n "${QM_BENCH_INNER:-}" ] || bash scripts/build.sh >/dev/null
BUILD_DIR=${BUILD_DIR:-build}
RUNS=${RUNS:-10}
export QT_QPA_PLATFORM=xcb

# A program folder of its own, so that the build's configuration stays as it is.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$BUILD_DIR/programs/qmplay" "$BUILD_DIR/programs/01demo.zpp" "$work/"
cp -r "$BUILD_DIR/programs/qmnet" "$work/"
hello="$BUILD_DIR/programs/bench/qm_bench_hello"

# One start: the milliseconds the program reports.
shown() {
  local t0 out
  t0=$(date +%s%N)
  out=$(QM_STARTUP_T0=$t0 QM_STARTUP_MARK=exit timeout 30 "$@" 2>/dev/null | grep -m1 ' shown ' || true)
  [ -n "$out" ] || { echo "startup-bench: no mark from $1" >&2; exit 1; }
  echo "${out##* }"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

# Warm-up: caches, and the editor's first run writes its configuration.
shown "$work/qmplay" "$work/01demo.zpp" >/dev/null
shown "$hello" >/dev/null

qm=() base=()
for ((i = 0; i < RUNS; i++)); do
  base+=("$(shown "$hello")")
  qm+=("$(shown "$work/qmplay" "$work/01demo.zpp")")
done
qm_med=$(printf '%s\n' "${qm[@]}" | median)
base_med=$(printf '%s\n' "${base[@]}" | median)
awk -v q="$qm_med" -v b="$base_med" -v n="$RUNS" 'BEGIN {
  printf "startup-bench: %d runs each (medians)\n", n
  printf "  trivial Qt widget program: %8.1f ms\n", b
  printf "  qmplay on 01demo.zpp:      %8.1f ms\n", q
  printf "  ratio qmplay / baseline:   %8.2f\n", (b > 0 ? q / b : 0)
  printf "  target under 2000 ms:      %s\n", (q < 2000 ? "met" : "NOT met")
}'
