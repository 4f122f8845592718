#!/usr/bin/env bash
# The main job: installs what is missing, builds, and starts the editor.
# Until the editor program exists this only builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
if [ -x "$BUILD_DIR/programs/qmplay" ]; then
  exec "$BUILD_DIR/programs/qmplay" "$@"
fi
echo "Built. The editor program qmplay does not exist yet; nothing to start."
