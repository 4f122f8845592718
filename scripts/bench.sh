#!/usr/bin/env bash
# Builds (scripts/build.sh, BUILD_DIR as there) and runs every benchmark
# program of the build folder (files named *_bench), printing their output.
# Arguments go to every benchmark program (--benchmark_filter=... and so on).
# Benchmarks are not part of CI.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
mapfile -t benches < <(find "$BUILD_DIR" -path "$BUILD_DIR/CMakeFiles" -prune -o \
  -type f -name '*_bench' -perm -u+x -print | sort)
if [ ${#benches[@]} -eq 0 ]; then
  echo "bench: no benchmark programs in $BUILD_DIR"
  exit 0
fi
status=0
for b in "${benches[@]}"; do
  echo "bench: $b"
  "$b" "$@" || { echo "bench: $b FAILED"; status=1; }
done
exit $status
