#!/usr/bin/env bash
# A big file (XFER_SIZE bytes, default 512 MB) to the real qmnetnet over
# loopback at the largest chunk: our small stop-and-wait sender and
# QM_Net_SendFile, each against a plain socket copy of the same file into a
# file in the same run (net_xfer_bench, 3 repetitions of QM_XFER_ROUNDS rounds,
# default 5: the send and its baseline in turn, each side's best round
# counts). Prints the ratios and
# the targets: QM_Net_SendFile toward our receiver (chunks ahead of their
# answers) within 4 times the plain copy (ratio_send_file, target_ours_met),
# and as toward an original receiver (one chunk at a time, its 10 ms pauses
# left out) within 1.5 times the stop-and-wait floor (original_over_floor,
# target_original_met). The receiver runs from a temporary program folder
# (the fixture of the protocol client) with a root folder of its own. Not run by CI.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${SKIP_BUILD:-}" ] || { bash scripts/build.sh >/dev/null && cmake --build build --target net_xfer_bench qmnetnet >/dev/null; }
BUILD_DIR=${BUILD_DIR:-build}
bench="$BUILD_DIR/net/link/net_xfer_bench"
[ -x "$bench" ] || { echo "net-bench: $bench not built" >&2; exit 1; }
export QM_XFER_SIZE=${XFER_SIZE:-536870912}
/usr/bin/python3 - "$BUILD_DIR/programs" "$bench" "$@" <<'PY'
import os, subprocess, sys, tempfile, shutil
sys.path.insert(0, "net/link/tests/e2e")
import netclient_e2e as nc
nc.PROGRAM_DIR, bench, extra = sys.argv[1], sys.argv[2], sys.argv[3:]
rx = nc.Receiver()
root = os.path.join(rx.tmp, "root")
os.makedirs(root)
rx.ini_extra = "NetRoot=" + root + "\r\n"
work = tempfile.mkdtemp(prefix="qmxferbench")
try:
    rx.start()
    env = dict(os.environ, QM_XFER_PORT=str(rx.ports[0]), QM_XFER_MAC=nc.local_mac(), QM_XFER_ROOT=root,
               QM_XFER_DIR=work, QM_XFER_RXPID=str(rx.program.pid), QT_QPA_PLATFORM="offscreen")
    r = subprocess.run([bench, "--benchmark_counters_tabular=true"] + extra, env=env)
    sys.exit(r.returncode)
finally:
    rx.stop()
    shutil.rmtree(work, ignore_errors=True)
PY
