#!/usr/bin/env bash
# Runs a command as a client of a headless weston of its own: usage WESTON COMMAND...
# The compositor's socket lives in a runtime folder made for this run alone (mode 0700, as
# Wayland asks), the command sees only Wayland (no X display to fall back to), and the
# compositor stops with the command, whose status this script returns.
set -euo pipefail
weston="$1"
shift
runtime="$(mktemp -d "${TMPDIR:-/tmp}/zelvano-wayland-XXXXXXXX")"
chmod 0700 "$runtime"
socket="zelvano-test"
log="$runtime/weston.log"
XDG_RUNTIME_DIR="$runtime" "$weston" --backend=headless-backend.so --use-pixman \
  --width=1280 --height=800 --socket="$socket" --idle-time=0 --no-config --log="$log" &
weston_pid=$!
stop() {
  kill "$weston_pid" 2>/dev/null || true
  wait "$weston_pid" 2>/dev/null || true
  rm -rf "$runtime"
}
trap stop EXIT
# The socket appears once weston listens; generous for a busy machine.
for _ in $(seq 1200); do
  [ -S "$runtime/$socket" ] && break
  if ! kill -0 "$weston_pid" 2>/dev/null; then
    echo "under_weston: weston did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
  echo "under_weston: weston made no socket in 120 s" >&2
  exit 1
fi
# The headless backend has no seat (no keyboard, no pointer: the tests send their input to the
# windows themselves), and Qt 6.4's Wayland text input reads the seat without checking for one at
# the first text laid out: Qt's own compose input method stands in for it.
status=0
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
  QT_IM_MODULE=compose "$@" || status=$?
exit "$status"
