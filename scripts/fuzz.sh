#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each on its seed corpus for
# FUZZ_SECONDS (default 60; CI runs 30). Fails on a crash, a hang or a
# sanitizer report, and only then; the input that failed is kept in the fuzz
# folder as <target>-crash-<hash>.
#
# Inputs a second of each target on one core of this machine (15 s each,
# four at a time, machine load about 5); each keeps to the one reader it is
# named after:
#  admin_choose_fuzz 12 946, admin_update_fuzz 21 632, consoles_match_cfg_fuzz 7 194
#  consoles_notice_file_fuzz 20 814, consoles_qcall_source_fuzz 9 351
#  consoles_textcon_cfg_fuzz 7 309, consoles_textplay_fuzz 8 500, editor_docload_fuzz 6 912
#  editor_media_load_fuzz 7 389, editor_table_fuzz 3 388, editor_template_fuzz 2 589
#  editor_time_fuzz 5 451, editor_tree_edit_fuzz 1 101, editor_webprog_fuzz 1 262
#  hosted_cmdsplit_fuzz 16 083, hosted_office_reply_fuzz 155 139, hosted_web_address_fuzz 103 702
#  hosted_web_request_fuzz 44 781, layout_reader_fuzz 6 020, mainwin_config_fuzz 814
#  mainwin_namecfg_fuzz 6 725, mainwin_playclock_fuzz 16 095, net_commands_fuzz 4 895
#  net_files_fuzz 2 925, net_frame_fuzz 1 431, net_handshake_fuzz 14 337, net_list_fuzz 6 048
#  net_monitor_fuzz 3 808, net_path_fuzz 16 358, net_relay_files_fuzz 1 557
#  net_relay_manifest_fuzz 21 361, net_settings_fuzz 31 073, netctl_cfg_fuzz 23 277
#  netctl_logbox_fuzz 3 490, netctl_run_fuzz 650 (30 s alone, load about 30), netctl_zff_fuzz 37 389
#  queue_core_filecfg_fuzz 6 521, queue_core_handover_fuzz 5 538, queue_core_zee_fuzz 8 079
#  queue_usb_mountinfo_fuzz 21 746, queue_usb_plan_fuzz 4 206, rtf_reader_fuzz 1 275
#  rtf_update_fuzz 829, system_led_reply_fuzz 11 777, system_serial_frames_fuzz 27 641
#  users_file_fuzz 3 699, watchdog_decide_fuzz 14 321
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
FUZZ_DIR=${FUZZ_DIR:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-60}
# Configured every time: a configure that failed before leaves a cache behind,
# and fuzzers.txt must list the targets of the sources as they are now.
CC=clang CXX=clang++ cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQM_BUILD_FUZZERS=ON -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCHMARKS=OFF >/dev/null
[ -f "$FUZZ_DIR/fuzzers.txt" ] || { echo "fuzz: no fuzz targets"; exit 0; }
targets=$(awk '{print $1}' "$FUZZ_DIR/fuzzers.txt" | sort -u)
cmake --build "$FUZZ_DIR" -j "$(nproc)" --target $targets
# Targets run FUZZ_JOBS at a time (default three in four of the cores, at
# least 4: each is one process on one core), each for its full time; a
# failure prints the end of its log once all have ended.
most=$(( $(nproc) * 3 / 4 ))
JOBS=${FUZZ_JOBS:-$(( most > 4 ? most : 4 ))}
# A target's verdict is the file it leaves, written from its own exit status:
# the shell's memory of finished background jobs is not trusted (in a small pid
# namespace a pid is soon used again, and bash then forgets the finished job,
# so that `wait` on it fails with "not a child of this shell").
run_one() {
  local name=$1 corpus=$2 bin work rc=0
  rm -f "$FUZZ_DIR/$name.status"
  # Each target is built in the folder of its subsystem.
  bin=$(find "$FUZZ_DIR" -path "$FUZZ_DIR/CMakeFiles" -prune -o -type f -name "$name" -perm -u+x -print | head -n 1)
  if [ -z "$bin" ]; then
    echo "fuzz: $name FAILED (not built)"; echo "not built" >"$FUZZ_DIR/$name.status"; return 0
  fi
  work=$(mktemp -d)
  cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "fuzz: $name for ${SECONDS_EACH}s"
  # UBSan goes on after a report unless told to stop.
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 QT_QPA_PLATFORM=offscreen \
    "$bin" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$FUZZ_DIR/$name-" "$work" >"$FUZZ_DIR/$name.log" 2>&1 || rc=$?
  rm -rf "$work"
  echo "$rc" >"$FUZZ_DIR/$name.status"
  if [ "$rc" -ne 0 ]; then
    echo "fuzz: $name FAILED (exit $rc)"
  else
    echo "fuzz: $name $(grep -E "stat::number_of_executed_units" "$FUZZ_DIR/$name.log" || true)"
  fi
}
names=()
while read -r name corpus; do
  [ -n "$name" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do sleep 1; done
  run_one "$name" "$corpus" &
  names+=("$name")
done < <(sort -u "$FUZZ_DIR/fuzzers.txt")
wait
status=0
for name in "${names[@]}"; do
  verdict=$(cat "$FUZZ_DIR/$name.status" 2>/dev/null || echo "no verdict")
  if [ "$verdict" != 0 ]; then
    status=1
    echo "fuzz: $name failed ($verdict)"
    if [ -f "$FUZZ_DIR/$name.log" ]; then
      echo "fuzz: the end of $name's log:"; tail -60 "$FUZZ_DIR/$name.log"
    fi
  fi
done
exit $status
