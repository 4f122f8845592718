#!/usr/bin/env bash
# The USB-stick export and package play on a real mount: an ext4 image on a
# loop device under a "UdiskMounts" prefix. Needs root and loop devices, so
# it runs by hand (not in ctest): bash queue/tests/usb_loop_check.sh [build-dir]
set -euo pipefail
build=${1:-build}
bin="$build/queue/queue_usb_loop_check"
[ "$(id -u)" -eq 0 ] || { echo "usb-loop-check: needs root (losetup, mount)"; exit 75; }
[ -x "$bin" ] || { echo "usb-loop-check: $bin is not built"; exit 1; }
work=$(mktemp -d)
dev=""
cleanup() {
  umount "$work/media/S" 2>/dev/null || true
  [ -z "$dev" ] || losetup -d "$dev" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
truncate -s 64M "$work/stick.img"
mkfs.ext4 -q -F "$work/stick.img"
dev=$(losetup -f --show "$work/stick.img")
mkdir -p "$work/media/S"
QT_QPA_PLATFORM=offscreen QM_USB_LOOP_DEV="$dev" QM_USB_LOOP_MEDIA="$work/media" "$bin"
echo "usb-loop-check: passed on $dev"
