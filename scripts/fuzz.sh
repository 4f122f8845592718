#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each on its seed corpus for
# FUZZ_SECONDS (default 60). Fails on a crash, a hang or a sanitizer report;
# the input that failed is kept in the fuzz folder as <target>-crash-<hash>.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
FUZZ_DIR=${FUZZ_DIR:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-60}
# Configured every time: a configure that failed before leaves a cache behind,
# and fuzzers.txt must list the targets of the sources as they are now.
CC=clang CXX=clang++ cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQM_BUILD_FUZZERS=ON -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCHMARKS=OFF >/dev/null
[ -f "$FUZZ_DIR/fuzzers.txt" ] || { echo "fuzz: no fuzz targets"; exit 0; }
targets=$(awk '{print $1}' "$FUZZ_DIR/fuzzers.txt" | sort -u)
cmake --build "$FUZZ_DIR" -j "$(nproc)" --target $targets
# Targets run FUZZ_JOBS at a time (default three in four of the cores, at
# least 4: each is one process on one core), each for its full time; a
# failure prints the end of its log once all have ended.
most=$(( $(nproc) * 3 / 4 ))
JOBS=${FUZZ_JOBS:-$(( most > 4 ? most : 4 ))}
run_one() {
  local name=$1 corpus=$2 bin work
  # Each target is built in the folder of its subsystem.
  bin=$(find "$FUZZ_DIR" -path "$FUZZ_DIR/CMakeFiles" -prune -o -type f -name "$name" -perm -u+x -print | head -n 1)
  if [ -z "$bin" ]; then
    echo "fuzz: $name FAILED (not built)"; return 1
  fi
  work=$(mktemp -d)
  cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "fuzz: $name for ${SECONDS_EACH}s"
  # UBSan goes on after a report unless told to stop.
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 QT_QPA_PLATFORM=offscreen \
      "$bin" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$FUZZ_DIR/$name-" "$work" >"$FUZZ_DIR/$name.log" 2>&1; then
    rm -rf "$work"
    echo "fuzz: $name FAILED"; return 1
  fi
  rm -rf "$work"
  echo "fuzz: $name $(grep -E "stat::number_of_executed_units" "$FUZZ_DIR/$name.log" || true)"
}
status=0
pids=()
names=()
while read -r name corpus; do
  [ -n "$name" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do sleep 1; done
  run_one "$name" "$corpus" &
  pids+=($!)
  names+=("$name")
done < <(sort -u "$FUZZ_DIR/fuzzers.txt")
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    status=1
    if [ -f "$FUZZ_DIR/${names[$i]}.log" ]; then
      echo "fuzz: the end of ${names[$i]}'s log:"; tail -60 "$FUZZ_DIR/${names[$i]}.log"
    fi
  fi
done
exit $status
