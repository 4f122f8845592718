#!/usr/bin/env bash
# CPU of our media layer playing a 1080p clip against gst-launch-1.0's
# playbin with the same clip and a comparable picture sink (ximagesink: the
# pictures converted to the screen's format and put on an X window, as ours
# are), in one run. The clip (H.264 and AAC in MP4, PLAY_SECONDS long, default 30)
# is made by this script with GStreamer's test sources. Prints both process
# CPU times (user + system) and their ratio; the target is 1.3 at most.
# Both play their sound to AUDIO_SINK (default the silent, real-time
# fakeaudiosink, so that a machine without sound compares like with like).
# Runs on $DISPLAY, or on a virtual display when there is none. Not run by CI.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${QM_BENCH_INNER:-}" ]; then
  [ -n "${SKIP_BUILD:-}" ] || bash scripts/build.sh >/dev/null
  QM_BENCH_INNER=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi
[ -n "${QM_BENCH_INNER:-}" ] || [ -n "${SKIP_BUILD:-}" ] || bash scripts/build.sh >/dev/null
BUILD_DIR=${BUILD_DIR:-build}
SECONDS_TO_PLAY=${PLAY_SECONDS:-30}
AUDIO_SINK=${AUDIO_SINK:-fakeaudiosink}
export QT_QPA_PLATFORM=xcb
probe="$BUILD_DIR/hosted/media/qm_media_probe"
[ -x "$probe" ] || { echo "media-bench: $probe not built" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clip="$work/clip1080.mp4"
frames=$((SECONDS_TO_PLAY * 25))
echo "media-bench: making a ${SECONDS_TO_PLAY} s 1920x1080 clip" >&2
gst-launch-1.0 -q \
  videotestsrc num-buffers=$frames pattern=smpte horizontal-speed=4 \
  ! video/x-raw,format=I420,width=1920,height=1080,framerate=25/1 \
  ! x264enc speed-preset=ultrafast key-int-max=50 bitrate=8000 ! h264parse ! mp4mux name=mux \
  ! filesink location="$clip" \
  audiotestsrc num-buffers=$((SECONDS_TO_PLAY * 100)) samplesperbuffer=441 volume=0.2 \
  ! audio/x-raw,rate=44100,channels=2 ! voaacenc ! aacparse ! mux.

# The user and system seconds of a command and its children.
cpu_of() {
  ( "$@" >/dev/null 2>&1 || true; times ) | tail -1 | awk '{
    t = 0
    for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); t += p[1] * 60 + p[2] }
    printf "%.2f", t
  }'
}

uri="file://$clip"
ours=$(cpu_of env QM_MEDIA_AUDIO="$AUDIO_SINK" "$probe" --size 1920x1080 --seconds "$SECONDS_TO_PLAY" --loop "$clip")
base=$(cpu_of gst-launch-1.0 -q playbin uri="$uri" video-sink=ximagesink audio-sink="$AUDIO_SINK")
awk -v q="$ours" -v b="$base" -v s="$SECONDS_TO_PLAY" -v a="$AUDIO_SINK" 'BEGIN {
  printf "media-bench: %d s of 1920x1080 H.264 + AAC, sound to %s\n", s, a
  printf "  gst-launch-1.0 playbin (ximagesink): %7.2f s CPU\n", b
  printf "  our media layer (qm_media_probe):    %7.2f s CPU\n", q
  printf "  ratio ours / playbin:                %7.2f\n", (b > 0 ? q / b : 0)
  printf "  target at most 1.3:                  %s\n", (b > 0 && q / b <= 1.3 ? "met" : "NOT met")
}'
