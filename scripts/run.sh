#!/usr/bin/env bash
# The main job: installs what is missing, builds, and starts the editor
# qmplay on the demo layout of its program folder (build/programs/01demo.zpp),
# or on the documents given as arguments. It runs on the user's display; where
# there is none, on a virtual display (xvfb-run). The editor ends through its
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
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$program" "$@"
