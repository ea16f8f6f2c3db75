#!/usr/bin/env bash
# A person's check of what a screen reader hears (make atspi-check): the real window on a
# virtual screen with the AT-SPI registry on a private D-Bus session, driven through a fit of
# the maxwell3 sample by scripts/atspi_check.py. Needs no display of its own; not part of
# `make test`, since it clicks and types into a live X server and waits for the fit.
#   scripts/atspi-check.sh [BIN_DIR]     (default build/release/bin)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../build/release/bin}" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

QT_QPA_PLATFORM=offscreen "$bin/tarvelin" --stage "$work/folder" >/dev/null

# A free display number, which Xvfb writes once it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$work/dbus.txt"
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$work/dbus.txt")
pids+=("$(sed -n 2p "$work/dbus.txt")")
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=($!)

cd "$work/folder"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$bin/tarvelin" >"$work/tarvelin.log" 2>&1 &
pids+=($!)
/usr/bin/python3 "$here/atspi_check.py" "$work/folder"
