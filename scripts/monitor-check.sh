#!/usr/bin/env bash
# By hand, on a real X desktop (not Xvfb, not XWayland: neither has DPMS):
# switches the monitors off through the program's monitor power layer
# (build/tools/monitorpower/qm_monitorpower, the code the player uses at a
# timed power-off), shows `xset q` saying "Monitor is Off", then switches
# them on again and shows that the DPMS setting is the user's again.
# Not run by CI. Needs xset (x11-xserver-utils). SECONDS_OFF sets the off time
# (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
TOOL="$BUILD_DIR/tools/monitorpower/qm_monitorpower"
SECONDS_OFF=${SECONDS_OFF:-5}
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: run this on an X desktop" >&2; exit 1; }
command -v xset >/dev/null || { echo "xset is missing (apt-get install x11-xserver-utils)" >&2; exit 1; }
[ -x "$TOOL" ] || cmake --build "$BUILD_DIR" --target qm_monitorpower

dpms_state() { xset q | sed -n 's/^ *DPMS is \(Enabled\|Disabled\).*/\1/p'; }
before=$(dpms_state)
echo "DPMS before: ${before:-unknown}"

"$TOOL" cycle "$SECONDS_OFF" &
pid=$!
sleep 2
echo "--- xset q while off:"
xset q | sed -n '/DPMS/,$p'
off_ok=0
xset q | grep -q "Monitor is Off" && off_ok=1
wait "$pid" || { echo "FAIL: qm_monitorpower ended with status $?" >&2; exit 1; }
sleep 1
echo "--- xset q after on:"
xset q | sed -n '/DPMS/,$p'
after=$(dpms_state)
status=0
if [ "$off_ok" = 1 ]; then echo "ok: the monitor was off"; else echo "FAIL: xset q did not say \"Monitor is Off\""; status=1; fi
if xset q | grep -q "Monitor is On" || [ "$after" = Disabled ]; then echo "ok: the monitor is on"; else echo "FAIL: the monitor is not on"; status=1; fi
if [ "$after" = "$before" ]; then echo "ok: DPMS is $after, as before"; else echo "FAIL: DPMS was $before, now $after"; status=1; fi
exit $status
