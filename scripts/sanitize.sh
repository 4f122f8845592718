#!/usr/bin/env bash
# Builds every library, program and test with AddressSanitizer and
# UndefinedBehaviorSanitizer (leak detection on) in a build folder of its own
# (SANITIZE_DIR, default build-sanitize) and runs the whole test suite there:
# the programs that the tests start are instrumented too. A sanitizer report
# fails its test; the script then lists the reports of the run and fails.
# Suppressed are only reports that lie wholly in Qt or a system library
# (scripts/sanitize/*.supp, each with its reason). JOBS sets the tests'
# parallel jobs (default half the cores: an instrumented program takes two to
# three times the time and memory, and the real-program tests wait on
# pictures and programs of their own); the build takes every core. Further
# arguments go to ctest (for example -R Users).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
DIR=${SANITIZE_DIR:-build-sanitize}
JOBS=${JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
here=$(pwd)
# Line tables are enough for the reports' stacks and keep the folder small.
cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_SANITIZE=ON \
  -DQM_BUILD_BENCHMARKS=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  "-DCMAKE_EXE_LINKER_FLAGS=-Wl,--compress-debug-sections=zlib" >/dev/null
# The build lists each test program's tests by running it: without leak
# checks there, as the leak checks belong to the run below.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$DIR" -j "$(nproc)"
reports="$here/$DIR/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
# Every process keeps its libraries loaded to its end (keep-loaded.c): the
# leak check then names the library of each allocation.
keep="$here/$DIR/keep-loaded.so"
cc -shared -fPIC -O2 -o "$keep" scripts/sanitize/keep-loaded.c
export LD_PRELOAD="$keep"
# Each process writes its reports into a file of its own (log_path), so that
# the reports of programs that a test starts are seen too. The preloaded
# library comes before the sanitizer's runtime (verify_asan_link_order=0).
# new_delete_type_mismatch=0: Chromium inside Qt WebEngine (in the process of
# every web view) deletes objects through a base of another size, which the
# sanitizer reports as a mismatch and no suppression can name by library.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0:verify_asan_link_order=0:new_delete_type_mismatch=0:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$here/scripts/sanitize/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/scripts/sanitize/ubsan.supp:log_path=$reports/ubsan"
export QT_QPA_PLATFORM=offscreen
rc=0
ctest --test-dir "$DIR" -j "$JOBS" --timeout 900 --output-on-failure "$@" || rc=$?
found=$(find "$reports" -type f -size +0 | sort)
if [ -n "$found" ]; then
  echo "sanitize: reports of this run:"
  for f in $found; do
    echo "== $f"
    head -60 "$f"
  done
  rc=1
fi
exit $rc
