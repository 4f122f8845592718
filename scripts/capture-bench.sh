#!/usr/bin/env bash
# CPU of our capture preview (the test switch's camera: a live test source,
# 1280x720 at 30 pictures a second in FORMAT, default YUY2 as cameras give
# them, through our pipeline into our view)
# against gst-launch-1.0 with the same source and caps into ximagesink, in
# one run. Prints both programs' CPU (user + system) over the same steady
# play and their ratio (the median of REPEATS rounds);
# the target is 1.3 at most. PLAY_SECONDS (default 30) each; THROUGH_QT=1
# measures the preview drawn by the view as off X11. Runs on
# $DISPLAY, or on a virtual display when there is none. Not run by CI.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${QM_BENCH_INNER:-}" ]; then
  [ -n "${SKIP_BUILD:-}" ] || bash scripts/build.sh >/dev/null
  QM_BENCH_INNER=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi
[ -n "${QM_BENCH_INNER:-}" ] || [ -n "${SKIP_BUILD:-}" ] || bash scripts/build.sh >/dev/null
BUILD_DIR=${BUILD_DIR:-build}
SECS=${PLAY_SECONDS:-30}
FORMAT=${FORMAT:-YUY2}
export QT_QPA_PLATFORM=xcb
probe="$BUILD_DIR/hosted/capture/qm_capture_probe"
[ -x "$probe" ] || { echo "capture-bench: $probe not built" >&2; exit 1; }

# CPU (user + system, seconds) of a command over SECS seconds of steady
# play, after WARM seconds in which both programs start (loading libraries,
# the X connection, the pipeline's first pictures): the preview is measured,
# not the program's start. Prints "start steady".
WARM=${WARM_SECONDS:-5}
tick=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
cpu_of() {
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$WARM"
  local a b
  a=$(cpu_ticks "$pid")
  sleep "$SECS"
  b=$(cpu_ticks "$pid")
  if ! kill -0 "$pid" 2>/dev/null; then echo "capture-bench: $1 ended before its run was measured" >&2; exit 1; fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v a="$a" -v b="$b" -v t="$tick" 'BEGIN { printf "%.2f %.2f", a / t, (b - a) / t }'
}


# The test camera's colour (0xE03020) as the source's solid colour. Each
# round measures both programs one after the other; the ratio reported is the
# median of REPEATS rounds (default 3), so that one round spoiled by a burst
# of load elsewhere on the machine does not decide it.
extra=()
[ -z "${THROUGH_QT:-}" ] || extra=(--through-qt)
REPEATS=${REPEATS:-3}
ratios=()
for round in $(seq 1 "$REPEATS"); do
  ours=$(cpu_of "$probe" --size 1280x720 --seconds "$((SECS + WARM + 5))" --format "$FORMAT" "${extra[@]}")
  base=$(cpu_of gst-launch-1.0 -q videotestsrc is-live=true num-buffers=$(((SECS + WARM + 5) * 30)) pattern=solid-color \
    foreground-color=0xffe03020 ! video/x-raw,format=$FORMAT,width=1280,height=720,framerate=30/1 ! videoconvert ! ximagesink)
  read -r ours_start ours <<<"$ours"
  read -r base_start base <<<"$base"
  r=$(awk -v q="$ours" -v b="$base" 'BEGIN { printf "%.2f", (b > 0 ? q / b : 0) }')
  ratios+=("$r")
  awk -v q="$ours" -v b="$base" -v qs="$ours_start" -v bs="$base_start" -v s="$SECS" -v w="$WARM" -v f="$FORMAT" \
    -v n="$round" -v r="$r" 'BEGIN {
    printf "capture-bench round %d: %d s of a 1280x720 30/s live test source in %s, after %d s of start\n", n, s, f, w
    printf "  gst-launch-1.0 (videoconvert ! ximagesink): %7.2f s CPU (start %.2f s)\n", b, bs
    printf "  our capture preview (qm_capture_probe):     %7.2f s CPU (start %.2f s)\n", q, qs
    printf "  ratio ours / gst-launch:                    %7.2f\n", r
  }'
done
median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }')
awk -v m="$median" -v all="${ratios[*]}" 'BEGIN {
  printf "capture-bench: ratios %s; median %.2f\n", all, m
  printf "  target at most 1.3:                         %s\n", (m > 0 && m <= 1.3 ? "met" : "NOT met")
}'
