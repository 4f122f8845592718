#!/usr/bin/env bash
# Extra CI steps after the tests: the fuzz targets run for a minute each.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/fuzz.sh
