#!/usr/bin/env bash
# Installs what is missing, builds, starts the local service and runs ZELVANO against it.
# Without a display the application runs under Xvfb, a screenshot is saved, and both stop.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install.sh
scripts/build.sh build
source scripts/env.sh
if [ "$(id -u)" -eq 0 ]; then
  echo "run: running as root, so the payment and terms pages run without Chromium's sandbox; run as a normal user for daily use"
fi

service_pid=""
cleanup() { if [ -n "$service_pid" ]; then kill "$service_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT

# The user ids of the processes that listen on port 8765 (ss shows no uid for root's).
port_owners() {
  ss -Htlne 'sport = :8765' 2>/dev/null \
    | awk '{ uid = 0; for (i = 1; i <= NF; i++) if ($i ~ /^uid:/) uid = substr($i, 5); print uid }' \
    | sort -u
}
# ZELVANO sends passwords and tokens to that port over plain HTTP: whatever another user started
# there first would collect them.
for owner in $(port_owners); do
  if [ "$owner" != "$(id -u)" ]; then
    echo "run: port 8765 is held by a process of another user (uid $owner); ZELVANO would send it passwords and session tokens, so it does not start. Stop that process first." >&2
    exit 1
  fi
done
if curl -fsS -o /dev/null "http://127.0.0.1:8765/api/php/Api.php/getAmounts" 2>/dev/null; then
  echo "run: the local service already answers on http://127.0.0.1:8765"
else
  log="${XDG_RUNTIME_DIR}/zelvano-local-service.log"
  build/bin/zelvano-local-service --port 8765 >"$log" 2>&1 &
  service_pid=$!
  echo "run: starting the local service (log: $log)"
  for _ in $(seq 1 600); do
    if grep -q "ZELVANO local service on" "$log" 2>/dev/null; then break; fi
    if ! kill -0 "$service_pid" 2>/dev/null; then cat "$log"; exit 1; fi
    sleep 0.5
  done
  grep "ZELVANO local service on" "$log"
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  build/bin/zelvano
else
  shot="$PWD/zelvano-screenshot.png"
  echo "run: no display found, so ZELVANO runs under Xvfb (1280x800); a screenshot goes to $shot after 15 s and the application then stops"
  xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    build/bin/zelvano & app=$!
    sleep 15
    import -window root "$1"
    kill $app; wait $app 2>/dev/null || true' _ "$shot"
  echo "run: screenshot saved to $shot"
fi
