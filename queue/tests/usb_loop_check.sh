#!/usr/bin/env bash
# The USB-stick export and package play on a real mount: an ext4 image on a
# loop device under a "UdiskMounts" prefix. ctest runs it (test
# queue_usb_loop_check); by hand: bash queue/tests/usb_loop_check.sh [build-dir | binary]
#
# Exit 75 (ctest's skip) only where it cannot run at all: not root, or a
# kernel without loop devices. Everything it mounts lies under its own
# mktemp folder and is unmounted, with its loop device detached, however it
# ends; mounts it did not make are never touched.
set -euo pipefail
arg=${1:-build}
if [ -d "$arg" ]; then bin="$arg/queue/queue_usb_loop_check"; else bin=$arg; fi
if [ "$(id -u)" -ne 0 ]; then
  echo "usb-loop-check: SKIPPED: needs root (losetup, mount), runs as uid $(id -u)"
  exit 75
fi
if [ ! -e /dev/loop-control ] || ! grep -qw loop /proc/devices; then
  echo "usb-loop-check: SKIPPED: this kernel has no loop devices (/dev/loop-control, 'loop' in /proc/devices)"
  exit 75
fi
[ -x "$bin" ] || { echo "usb-loop-check: $bin is not built"; exit 1; }
command -v mkfs.ext4 >/dev/null || { echo "usb-loop-check: mkfs.ext4 (e2fsprogs) is missing"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qm-usb-loop.XXXXXXXX")
work=$(realpath "$work")
dev=""
# Our mount points: those under $work, deepest first (the test's temporary
# folders lie under $work too, see TMPDIR below).
our_mounts() {
  awk -v w="$work" '{ p = $5; gsub(/\\040/, " ", p); if (p == w || index(p, w "/") == 1) print p }' \
    /proc/self/mountinfo | sort -r
}
cleanup() {
  local rc=$? m
  for m in $(our_mounts); do
    umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || echo "usb-loop-check: could not unmount $m"
  done
  if [ -n "$dev" ]; then
    losetup -d "$dev" 2>/dev/null || echo "usb-loop-check: could not detach $dev"
  fi
  if [ -z "$(our_mounts)" ]; then rm -rf "$work"; fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

truncate -s 64M "$work/stick.img"
mkfs.ext4 -q -F "$work/stick.img"
dev=$(losetup -f --show "$work/stick.img")
mkdir -p "$work/media/S" "$work/tmp"
TMPDIR="$work/tmp" QT_QPA_PLATFORM=offscreen QM_USB_LOOP_DEV="$dev" QM_USB_LOOP_MEDIA="$work/media" "$bin"
echo "usb-loop-check: passed on $dev"
