#!/usr/bin/env bash
# The main job: installs what is missing, builds, and starts the editor
# qmplay on the demo layout of its program folder (build/programs/01demo.zpp),
# or on the documents given as arguments. It runs on the user's display; where
# there is none, on a virtual display of its own (Xvfb). The editor ends through its
# File menu's exit, its close box, or Ctrl-C (SIGINT) and SIGTERM.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
program="$BUILD_DIR/programs/qmplay"
if [ $# -eq 0 ]; then
  set -- "$(cd "$BUILD_DIR/programs" && pwd)/01demo.zpp"
fi
if [ -n "${DISPLAY:-}" ]; then
  exec "$program" "$@"
fi
echo "run: no display, starting qmplay on a virtual display (Ctrl-C ends it)"
# A display of our own (the first free number, told on descriptor 3); the
# editor and then the display end before this script does, however it is
# ended, so that nothing of the run is left behind.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb=$!
for _ in $(seq 150); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
number=$(head -n 1 "$display_file")
rm -f "$display_file"
if [ -z "$number" ]; then
  echo "run: the virtual display (Xvfb) did not start"
  kill "$xvfb" 2>/dev/null || true
  exit 1
fi
DISPLAY=":$number" "$program" "$@" &
editor=$!
trap 'kill -TERM "$editor" 2>/dev/null || true' INT TERM
status=0
while kill -0 "$editor" 2>/dev/null; do
  wait "$editor" && status=0 || status=$?
done
# The restart watchdog that the editor started from its folder goes with the
# display it would start the editor on again.
watchdog=$(cd "$BUILD_DIR/programs" && pwd)/QMPLAY_Run
for pid in $(pgrep -x QMPLAY_Run 2>/dev/null || true); do
  [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$watchdog" ] && kill "$pid" 2>/dev/null || true
done
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true
exit "$status"
