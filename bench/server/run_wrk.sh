#!/usr/bin/env bash
# Load benchmark of the demo service: 200 clients poll the new-order watch on loopback.
# Starts the service on a free port with an in-memory store, signs in, runs wrk with --latency and
# prints the requests per second and the 99th percentile latency, once flat out (wrk's closed loop)
# and once with every client polling every 50 ms.
# Usage: run_wrk.sh SERVICE_EXE [DURATION=10s] [CONNECTIONS=200] [THREADS=2]
set -euo pipefail
exe=${1:?path of tolvane-demo-service}
duration=${2:-10s}
connections=${3:-200}
threads=${4:-2}
for tool in wrk curl; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
"$exe" --port 0 --db :memory: --order-every 0 >"$work/out" 2>"$work/err" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 200); do
  grep -q '^listening on ' "$work/out" 2>/dev/null && break
  sleep 0.05
done
base=$(head -1 "$work/out" | sed -n 's/^listening on //p')
[ -n "$base" ] || { echo "bench: the service did not start" >&2; cat "$work/err" >&2; exit 1; }

login=$(curl -sf -X POST "$base/marts/auth/login" -H 'Content-Type: application/json' \
  -d '{"login_id":"demo","login_pw":"demo1234"}')
token=$(printf '%s' "$login" | sed -n 's/.*"token":"\([0-9a-f]*\)".*/\1/p')
latest=$(curl -sf "$base/marts/me/orders/watch?since=0" -H "Authorization: Bearer $token" |
  sed -n 's/.*"latest_id":\([0-9]*\).*/\1/p')
[ -n "$token" ] && [ -n "$latest" ] || { echo "bench: could not sign in" >&2; exit 1; }

here=$(cd "$(dirname "$0")" && pwd)
url="$base/marts/me/orders/watch?since=$latest"
run() { # label, extra wrk arguments...
  local label=$1
  shift
  wrk -t"$threads" -c"$connections" -d"$duration" --latency -H "Authorization: Bearer $token" "$@" "$url" |
    tee "$work/wrk"
  rps=$(awk '/^Requests\/sec:/ {print $2}' "$work/wrk")
  p99=$(awk '$1 == "99%" {print $2}' "$work/wrk")
  errors=$(awk '/Non-2xx or 3xx responses:/ {print $5}' "$work/wrk")
  summary+="watch poll, $connections clients, $duration, $label: ${rps} requests/s, p99 ${p99}, non-2xx ${errors:-0}"$'\n'
}
summary=""
run "flat out"
run "each client every 50 ms" -s "$here/paced.lua"
echo
printf '%s' "$summary"
