#!/usr/bin/env bash
# Many starts of one program under load, each until it is up, then ended by
# SIGTERM, with every exit that is not the normal one recorded by its kind.
#
#   scripts/start-soak.sh [program] [starts]      (default: qmplay 300)
#
# program: qmplay, qmplay-play (the editor starting on a layout that plays at
# once: page 1 a text and a video, page 2 a clock, as a player starts),
# qmshow, qmtext, qmnetctl or qmnetnet.
#
# Each start runs the real program from a program folder of its own (a copy
# of the build's, taken once at the start of the run: the program, the
# restart watchdog, the language file), with
# its own runtime folder and shared-memory names, and waits for its ready mark
# (the file its test switch names) before SIGTERM. Core dumps are kept
# (ulimit -c unlimited, written into the start's folder when the kernel's
# core_pattern is a plain file name; as root, a pipe or absolute pattern is
# set to the start's folder for the run and set back at its end); at most
# KEEP_CORES of them (default 3) are kept in OUT (default
# /tmp/start-soak-<program>), each with its program and a backtrace.
#
# Settings (environment):
#   PLATFORM  xcb (a virtual display of its own, Xvfb), offscreen (no
#             display), offscreen-x (offscreen with DISPLAY naming the virtual
#             display, as where tests run on a desktop), or all (the three in
#             turn; the default)
#   LOAD      busy processes beside the starts (default: one per core, each
#             `nice -n 19 yes`); 0 for none
#   PARALLEL  starts at the same time (default 1)
#   UP_S      seconds a start may take to come up (default 60)
#   WATCHDOG_MS  the restart watchdog's pass period (default 200, as in the
#             tests; the programs' own is 60000)
#   END_S     seconds it may take to end after SIGTERM (default 30)
#   TERM_MS   when set, SIGTERM comes at a random moment of the first TERM_MS
#             milliseconds, up or not (a signal during the start-up)
#   SKIP_BUILD=1 uses the build as it is; BUILD_DIR (default build)
#
# The kinds: ok (up, then ended with status 0 after SIGTERM), or
#   early:<exit N|signal NAME>  ended before it was up
#   notup                      not up in UP_S (then ended as the others)
#   end:<exit N|signal NAME>   ended after SIGTERM otherwise than with 0
#   hang                       still running END_S after SIGTERM (killed)
#   watchdog:stayed            its restart watchdog still ran 10 s after the end
#   watchdog:restarted         its restart watchdog found it hung and started
#                              it again (a stall of the event loop of about 2 s)
# With TERM_MS: ok (status 0) and term (ended by the SIGTERM itself, before
# the program took the signal over) are the normal ends; end:<...> and hang
# as above.
# Exits 0 when every start was ok, else 1.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
what=${1:-qmplay}
starts=${2:-300}
PLATFORM=${PLATFORM:-all}
LOAD=${LOAD:-$(nproc)}
PARALLEL=${PARALLEL:-1}
UP_S=${UP_S:-60}
END_S=${END_S:-30}
WATCHDOG_MS=${WATCHDOG_MS:-200}
TERM_MS=${TERM_MS:-}
KEEP_CORES=${KEEP_CORES:-3}
OUT=${OUT:-/tmp/start-soak-$what}

args=()
case "$what" in
  qmplay | qmplay-play) binary=qmplay ready=QM_STARTUP_REPORT ;;
  qmshow) binary=qmshow ready=QM_QMSHOW_READY ;;
  qmtext) binary=qmtext ready=QM_QMTEXT_READY ;;
  qmnetctl) binary=qmnetctl ready=QM_NET_READY ;;
  qmnetnet) binary=qmnetnet ready=QM_NETNET_READY ;;
  *) echo "start-soak: unknown program $what" >&2; exit 2 ;;
esac
case "$PLATFORM" in xcb | offscreen | offscreen-x | all) ;; *) echo "start-soak: PLATFORM is xcb, offscreen, offscreen-x or all" >&2; exit 2 ;; esac

if [ -z "${SKIP_BUILD:-}" ]; then
  targets=("$binary" QMPLAY_Run)
  [ "$what" = qmplay-play ] && targets+=(qm_start_layout)
  cmake --build "$BUILD_DIR" -j "${JOBS:-6}" --target "${targets[@]}" >/dev/null
fi
built="$BUILD_DIR/programs"
for f in "$built/$binary" "$built/QMPLAY_Run" "$built/qmnet/qmplay.lang"; do
  [ -e "$f" ] || { echo "start-soak: $f not built" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/start-soak.XXXXXX")
# The run's own copy: a build meanwhile changes nothing of it.
programs="$work/programs"
mkdir -p "$programs/qmnet"
cp "$built/$binary" "$built/QMPLAY_Run" "$programs/"
cp "$built/qmnet/qmplay.lang" "$programs/qmnet/"
mkdir -p "$OUT"
rm -rf "$OUT"/core-*
load_pids=()
xvfb_pid=
pattern_was=
cleanup() {
  local p
  for p in "${load_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$pattern_was" ] && printf '%s\n' "$pattern_was" >/proc/sys/kernel/core_pattern || true
  rm -rf "$work"
  rm -f /dev/shm/"qmsoak$$_"* 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Cores: where the kernel writes them. A plain name lands in the crashing
# program's working folder (the start's folder); anything else is turned to
# that for the run, where this script may.
pattern=$(cat /proc/sys/kernel/core_pattern)
if [[ "$pattern" == \|* || "$pattern" == /* ]]; then
  if [ -w /proc/sys/kernel/core_pattern ]; then
    pattern_was=$pattern
    echo core >/proc/sys/kernel/core_pattern
  else
    echo "start-soak: core_pattern is '$pattern': cores go there, not into $OUT" >&2
  fi
fi
ulimit -c unlimited

# The playing layout, written once.
if [ "$what" = qmplay-play ]; then
  mkdir -p "$work/layout"
  "$BUILD_DIR/programs/qmplay.d/tests/qm_start_layout" "$work/layout"
fi

# The virtual display.
if [ "$PLATFORM" != offscreen ]; then
  Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp >"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for ((n = 0; n < 300; n++)); do
    grep -q '^[0-9]' "$work/display" 2>/dev/null && break
    sleep 0.1
  done
  grep -q '^[0-9]' "$work/display" || { echo "start-soak: Xvfb did not start" >&2; exit 1; }
  display=":$(head -1 "$work/display")"
fi

for ((i = 0; i < LOAD; i++)); do
  nice -n 19 yes >/dev/null &
  load_pids+=($!)
done

declare -A kinds=()
cores_kept=0
record() { # kind, start
  kinds[$1]=$((${kinds[$1]:-0} + 1))
  [ "$1" = ok ] || [ "$1" = term ] || echo "start-soak: start $2: $1" >&2
}

status_kind() { # the status of `wait`
  local rc=$1
  if ((rc > 128)); then
    echo "signal $(kill -l $((rc - 128)) 2>/dev/null || echo $((rc - 128)))"
  else
    echo "exit $rc"
  fi
}

# Keeps the cores a start left (up to KEEP_CORES in all), each with its
# program and its backtrace; removes the others.
keep_cores() { # start root
  local c exe
  while IFS= read -r c; do
    if ((cores_kept < KEEP_CORES)); then
      cores_kept=$((cores_kept + 1))
      mkdir -p "$OUT/core-$cores_kept"
      mv "$c" "$OUT/core-$cores_kept/core"
      exe=$(file "$OUT/core-$cores_kept/core" | sed -n "s/.*execfn: '\([^']*\)'.*/\1/p")
      [ -n "$exe" ] && [ -e "$exe" ] && cp "$exe" "$OUT/core-$cores_kept/"
      [ -n "$exe" ] || exe="$2/prog/$binary"
      gdb -batch -ex "thread apply all bt 30" "$exe" "$OUT/core-$cores_kept/core" \
        >"$OUT/core-$cores_kept/bt.txt" 2>&1 || true
      cp "$2"/err.txt "$2"/out.txt "$OUT/core-$cores_kept/" 2>/dev/null || true
      echo "start-soak: core kept in $OUT/core-$cores_kept" >&2
    else
      rm -f "$c"
    fi
  done < <(find "$2" -name 'core*' -type f 2>/dev/null)
}

# The restart watchdog of a start: the pid in its lock file, while that
# process runs the start's own copy of the watchdog.
watchdog_of() {
  local lock pid
  lock=$(ls "$1"/run/*QMPLAY_Run.*.lock 2>/dev/null | head -1) || true
  [ -n "$lock" ] || return 0
  pid=$(head -1 "$lock" 2>/dev/null | tr -dc 0-9)
  [ -n "$pid" ] && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$1/prog/QMPLAY_Run" ] && echo "$pid"
  return 0
}

gone() { ! kill -0 "$1" 2>/dev/null; }

# Every process that runs a program of the start's folder $1 (a program its
# watchdog started again), killed.
kill_from_folder() {
  local p exe
  for p in /proc/[0-9]*; do
    exe=$(readlink "$p/exe" 2>/dev/null) || continue
    [[ "$exe" == "$1/prog/"* ]] && kill -KILL "${p#/proc/}" 2>/dev/null
  done
  return 0
}

# Waits up to $2 seconds for the process $1 to end.
wait_gone() {
  local n=$(($2 * 20))
  while ((n-- > 0)); do
    gone "$1" && return 0
    sleep 0.05
  done
  gone "$1"
}

# One start in slot $1 (its number $2): up, SIGTERM, its exit.
declare -A slot_pid=() slot_root=() slot_no=() slot_up=() slot_term=()
launch() {
  local slot=$1 no=$2 root="$work/s$1" platform=$PLATFORM
  rm -rf "$root"
  mkdir -p "$root/prog/qmnet" "$root/run" "$root/config"
  chmod 700 "$root/run"
  cp -l "$programs/$binary" "$programs/QMPLAY_Run" "$root/prog/" 2>/dev/null ||
    cp "$programs/$binary" "$programs/QMPLAY_Run" "$root/prog/"
  cp "$programs/qmnet/qmplay.lang" "$root/prog/qmnet/"
  printf '[About]\r\nAbout Show=1\r\n' >"$root/prog/qmplay.ini"
  [ "$what" = qmplay-play ] && cp "$work/layout/qmconfig.cfg" "$root/prog/"
  if [ "$platform" = all ]; then
    local turn=(xcb offscreen offscreen-x)
    platform=${turn[$((no % 3))]}
  fi
  local envs=(QT_QPA_PLATFORM="$platform" XDG_RUNTIME_DIR="$root/run" XDG_CONFIG_HOME="$root/config"
    QM_SECRETS_FILE_ONLY=1 QM_SHM_PREFIX="qmsoak$$_$slot"_ QM_WATCHDOG_PASS_MS="$WATCHDOG_MS"
    QM_TEST_LOG="$root/log.txt" QM_WATCHDOG_TRACE="$root/watchdog.txt" "$ready=$root/ready")
  case "$platform" in
    xcb) envs+=(DISPLAY="$display") ;;
    offscreen-x) envs+=(DISPLAY="$display") platform=offscreen ;;
    *) envs+=(DISPLAY=) ;;
  esac
  envs[0]=QT_QPA_PLATFORM=$platform
  (cd "$root" && exec env -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS "${envs[@]}" \
    "$root/prog/$binary" "${args[@]}" >"$root/out.txt" 2>"$root/err.txt" </dev/null) &
  slot_pid[$slot]=$!
  slot_root[$slot]=$root
  slot_no[$slot]=$no
  slot_up[$slot]=$(date +%s)
  [ -z "$TERM_MS" ] || slot_term[$slot]=$(($(date +%s%3N) + (RANDOM * 32768 + RANDOM) % (TERM_MS + 1)))
}

# The start in slot $1 got its SIGTERM at a random moment: its end.
settle_early() {
  local slot=$1 pid=${slot_pid[$1]} rc
  kill -TERM "$pid" 2>/dev/null || true
  if wait_gone "$pid" "$END_S"; then
    rc=0
    wait "$pid" || rc=$?
    if ((rc == 0)); then
      kind=ok
    elif ((rc == 128 + 15)); then
      kind=term
    else
      kind="end:$(status_kind "$rc")"
    fi
  else
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    kind=hang
  fi
}

# The start in slot $1 is up, ended early or late: its end.
settle() {
  local slot=$1 pid=${slot_pid[$1]} root=${slot_root[$1]} no=${slot_no[$1]} kind rc wd
  if [ -n "$TERM_MS" ]; then
    settle_early "$slot"
  elif [ -s "$root/ready" ]; then
    kill -TERM "$pid" 2>/dev/null || true
    if wait_gone "$pid" "$END_S"; then
      rc=0
      wait "$pid" || rc=$?
      ((rc == 0)) && kind=ok || kind="end:$(status_kind "$rc")"
    else
      kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      kind=hang
    fi
  elif gone "$pid"; then
    rc=0
    wait "$pid" || rc=$?
    kind="early:$(status_kind "$rc")"
  else
    kind=notup
    kill -TERM "$pid" 2>/dev/null || true
    wait_gone "$pid" "$END_S" || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  record "$kind" "$no"
  done_count=$((done_count + 1))
  ((done_count % 50)) || echo "start-soak: $done_count starts, $(($(date +%s) - t0)) s" >&2
  # Its restart watchdog ends by itself once the program has ended.
  wd=$(watchdog_of "$root")
  if [ -n "$wd" ] && ! wait_gone "$wd" 10; then
    [ -n "$(watchdog_of "$root")" ] && kill -KILL "$wd" 2>/dev/null || true
    record "watchdog:stayed" "$no"
    kind=watchdog
  fi
  if grep -q ' start ' "$root/watchdog.txt" 2>/dev/null; then
    record "watchdog:restarted" "$no"
    kind=watchdog
  fi
  kill_from_folder "$root"
  keep_cores "$no" "$root"
  if [ "$kind" != ok ] && [ "$kind" != term ] && [ ! -e "$OUT/start-$no" ]; then
    mkdir -p "$OUT/start-$no"
    cp "$root"/*.txt "$OUT/start-$no/" 2>/dev/null || true
  fi
  rm -rf "$root"
  rm -f /dev/shm/"qmsoak$$_$slot"_* 2>/dev/null || true
  unset "slot_pid[$slot]"
}

echo "start-soak: $starts starts of $what ($PLATFORM), $PARALLEL at a time, $LOAD busy processes beside" >&2
next=0
done_count=0
t0=$(date +%s)
while ((next < starts)) || ((${#slot_pid[@]} > 0)); do
  for ((s = 0; s < PARALLEL; s++)); do
    if [ -z "${slot_pid[$s]:-}" ] && ((next < starts)); then
      launch "$s" "$next"
      next=$((next + 1))
    fi
  done
  sleep 0.05
  now=$(date +%s)
  for s in "${!slot_pid[@]}"; do
    root=${slot_root[$s]}
    if [ -n "$TERM_MS" ]; then
      (($(date +%s%3N) >= slot_term[$s])) || gone "${slot_pid[$s]}" && settle "$s"
    elif [ -s "$root/ready" ] || gone "${slot_pid[$s]}" || ((now - slot_up[$s] >= UP_S)); then
      settle "$s"
    fi
  done
done

echo "start-soak: $starts starts of $what in $(($(date +%s) - t0)) s, load average $(cut -d' ' -f1-3 /proc/loadavg)"
bad=0
while IFS= read -r k; do
  printf '  %-24s %d\n' "$k" "${kinds[$k]}"
  [ "$k" = ok ] || { [ -n "$TERM_MS" ] && [ "$k" = term ]; } || bad=1
done < <(printf '%s\n' "${!kinds[@]}" | sort)
((cores_kept == 0)) || echo "  cores kept: $cores_kept in $OUT"
exit $bad
