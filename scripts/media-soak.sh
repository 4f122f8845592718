#!/usr/bin/env bash
# Resident memory of our media layer repeating one clip for a long time
# (SOAK_SECONDS, default 3600): a 5 s 1280x720 clip (H.264 and AAC in MP4, made
# here with GStreamer's test sources) loops in a window; the resident set is
# sampled every EVERY seconds (default 30). Prints the samples, the growth
# after the first minute in per cent, and whether it stays within 10 %.
# QT=1 runs Qt Multimedia's player instead, for comparison. Runs on
# $DISPLAY, or on a virtual display when there is none. Not run by CI.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${QM_BENCH_INNER:-}" ]; then
  [ -n "${SKIP_BUILD:-}" ] || bash scripts/build.sh >/dev/null
  QM_BENCH_INNER=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi
[ -n "${QM_BENCH_INNER:-}" ] || [ -n "${SKIP_BUILD:-}" ] || bash scripts/build.sh >/dev/null
BUILD_DIR=${BUILD_DIR:-build}
DURATION=${SOAK_SECONDS:-3600}
EVERY=${EVERY:-30}
export QT_QPA_PLATFORM=xcb
probe="$BUILD_DIR/hosted/media/qm_media_probe"
[ -x "$probe" ] || { echo "media-soak: $probe not built" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clip="$work/loop720.mp4"
gst-launch-1.0 -q \
  videotestsrc num-buffers=125 pattern=ball \
  ! video/x-raw,format=I420,width=1280,height=720,framerate=25/1 \
  ! x264enc speed-preset=ultrafast key-int-max=25 ! h264parse ! mp4mux name=mux \
  ! filesink location="$clip" \
  audiotestsrc num-buffers=500 samplesperbuffer=441 volume=0.2 \
  ! audio/x-raw,rate=44100,channels=2 ! voaacenc ! aacparse ! mux.

args=(--size 1280x720 --seconds "$DURATION" --rss-every "$EVERY" --loop "$clip")
[ -z "${QT:-}" ] || args=(--qt "${args[@]}")
echo "media-soak: looping a 5 s clip for $DURATION s, resident memory every $EVERY s" >&2
"$probe" "${args[@]}" 2>/dev/null | tee "$work/report.txt" | grep '^rss_kb ' || true
awk '
  /^rss_kb / { t = $2; kb = $3; if (first == "" && t >= 60) first = kb; last = kb; if (kb > peak) peak = kb }
  /^backend / { backend = $2 }
  END {
    if (first == "") { print "media-soak: no sample after the first minute"; exit 1 }
    g = (last - first) * 100.0 / first
    pg = (peak - first) * 100.0 / first
    printf "media-soak: %s, resident memory after 1 min %d kB, at the end %d kB, peak %d kB\n", backend, first, last, peak
    printf "  growth after the first minute: %.1f %% (peak %.1f %%); within 10 %%: %s\n", g, pg, (pg <= 10 ? "yes" : "NO")
  }' "$work/report.txt"
