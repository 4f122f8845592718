#!/usr/bin/env bash
# Resident memory of qmplay playing a layout of two pages for a long time
# (SOAK_SECONDS, default 3600): page 1 a title, a clock and a picture, page 2
# a repeating 1280x720 H.264 video and a text, each for PAGE_SECONDS (default
# 20), so that the play changes to and from the video page every 20 s. The
# program runs on a virtual display of its own (qm_video_soak); its resident
# set and threads are sampled every EVERY seconds (default 5). At the end the
# play is stopped and sampled for STOP_SECONDS (default 60).
#
# Reports, each over the highest sample of one round of both pages:
#   the start (the first round), after five minutes, and at the end;
#   the growth from five minutes to the end (target: under 5 %);
#   the memory 30 s after Stop against the start (target: within 10 %).
# SKIP_BUILD=1 uses the build as it is. Not run by CI.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ -z "${SKIP_BUILD:-}" ]; then
  cmake --build "$BUILD_DIR" -j "${JOBS:-6}" --target qm_video_soak >/dev/null
fi
soak="$BUILD_DIR/programs/qmplay.d/tests/qm_video_soak"
[ -x "$soak" ] || { echo "video-soak: $soak not built" >&2; exit 1; }
export SOAK_SECONDS=${SOAK_SECONDS:-3600}
export PAGE_SECONDS=${PAGE_SECONDS:-20}
export EVERY=${EVERY:-5}
export STOP_SECONDS=${STOP_SECONDS:-60}
report=$(mktemp)
trap 'rm -f "$report"' EXIT
echo "video-soak: $SOAK_SECONDS s of pages of $PAGE_SECONDS s, samples every $EVERY s" >&2
"$soak" | tee "$report" | if [ -n "${VERBOSE:-}" ]; then cat >&2; else cat >/dev/null; fi
awk -v soak="$SOAK_SECONDS" '
  /^page_seconds / { round = 2 * $2 }
  /^sample / {
    t = $2; kb = $3; th = $4
    if (th > maxth) maxth = th
    if ($5 == "play") {
      if (t < round && kb > start) start = kb
      if (t >= 300 && t < 300 + round && kb > five) five = kb
      if (t >= soak - round && kb > last) last = kb
      if (kb > peak) peak = kb
    } else if (t >= soak + 30 && stop == "") {
      stop = kb
    }
  }
  END {
    if (start == "" || five == "" || last == "") { print "video-soak: too few samples (SOAK_SECONDS at least 360)"; exit 1 }
    g = (last - five) * 100.0 / five
    s = stop == "" ? -1 : (stop - start) * 100.0 / start
    printf "video-soak: resident memory at the start %.1f MB, after 5 min %.1f MB, at the end %.1f MB, peak %.1f MB, threads at most %d\n", start / 1024, five / 1024, last / 1024, peak / 1024, maxth
    printf "  growth after the first five minutes: %.1f %% (target under 5 %%): %s\n", g, (g < 5 ? "met" : "NOT MET")
    if (stop == "") print "  after Stop: no sample"
    else printf "  30 s after Stop: %.1f MB, %+.1f %% of the start (target within 10 %%): %s\n", stop / 1024, s, (s <= 10 ? "met" : "NOT MET")
    exit (g < 5 && stop != "" && s <= 10) ? 0 : 1
  }' "$report"
