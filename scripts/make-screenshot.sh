#!/usr/bin/env bash
# Takes the screenshot that software centres show (packaging/screenshots/orders.png, named by the
# AppStream metainfo): the built program on the demo service's seeded mart, signed in, on its orders
# screen with the newest order open, in an X server of its own with a silent sound server (so that
# the rings play and the program looks as it does on a counter).
# The picture is committed; take it again after a visible change of the orders screen:
#
#   bash scripts/make-screenshot.sh [build folder]
#
# The demo service listens on the program's built-in address (the build's TOLVANE_API_BASE_URL,
# http://127.0.0.1:8421 by default), which must be free.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
work="$(mktemp -d)"
pids=()
finish() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
fail() { echo "make-screenshot: $*" >&2; exit 1; }
wait_for() { # wait_for SECONDS COMMAND...: until the command succeeds
  local until=$((SECONDS + $1)); shift
  until "$@"; do ((SECONDS < until)) || return 1; sleep 0.2; done
}

port=$(sed -n 's|^TOLVANE_API_BASE_URL:STRING=http://127.0.0.1:\([0-9]*\)$|\1|p' "$build/CMakeCache.txt")
[ -n "$port" ] || fail "the build's API address is not the demo service's (http://127.0.0.1:PORT)"
"$build/bin/tolvane-demo-service" --port "$port" --db :memory: --order-every 0 >"$work/service.log" 2>&1 &
pids+=($!)
wait_for 10 grep -q "^listening on" "$work/service.log" || fail "the demo service did not start: $(cat "$work/service.log")"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x820x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
wait_for 10 xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"

mkdir -p "$work/home" "$work/run" "$work/pulse" && chmod 700 "$work/run"
HOME="$work/pulse" PULSE_RUNTIME_PATH="$work/pulse" PULSE_STATE_PATH="$work/pulse" pulseaudio -n --daemonize=no \
  --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes -L "module-null-sink sink_name=silent" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" >"$work/pulse.log" 2>&1 &
pids+=($!)
wait_for 10 test -S "$work/pulse/native" || fail "pulseaudio did not start: $(cat "$work/pulse.log")"

env -i HOME="$work/home" XDG_RUNTIME_DIR="$work/run" PATH=/usr/bin:/bin DISPLAY="$display" LANG=C.UTF-8 \
  PULSE_SERVER="unix:$work/pulse/native" "$build/bin/tolvane" >"$work/program.log" 2>&1 &
pids+=($!)
window=""
find_window() { window=$(xdotool search --onlyvisible --class tolvane 2>/dev/null | head -1) && [ -n "$window" ]; }
wait_for 20 find_window || fail "the program's window did not show: $(cat "$work/program.log")"
sleep 2
xdotool windowfocus --sync "$window"
xdotool type --delay 40 demo && xdotool key Return
xdotool type --delay 40 demo1234 && xdotool key Return
sleep 6 # the shell, the first poll and the orders list with its pictures
# The newest order: the first card of the list.
xdotool mousemove --window "$window" 380 290 click 1
sleep 3
mkdir -p "$root/packaging/screenshots"
import -window "$window" "$work/orders.png"
# Written without the time stamps and other chunks import adds.
convert "$work/orders.png" -strip "$root/packaging/screenshots/orders.png"
echo "make-screenshot: wrote packaging/screenshots/orders.png"
