#!/usr/bin/env bash
# Installs what is missing, builds, starts the demo service unless one already answers, and starts
# the app pointed at it (the app's built-in API address is the demo service's).
set -euo pipefail
cd "$(dirname "$0")/.."
echo "데모 계정 — 아이디: demo  비밀번호: demo1234"
echo "(demo account — id: demo, password: demo1234)"
bash scripts/setup.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target tolvane tolvane-demo-service

port=8421
service_pid=""
if ! (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then
  "$build/bin/tolvane-demo-service" --port "$port" > "$build/demo-service.log" 2>&1 &
  service_pid=$!
  for _ in $(seq 50); do
    grep -q "^listening on" "$build/demo-service.log" 2>/dev/null && break
    sleep 0.1
  done
  echo "demo service: $(grep -m 1 "^listening on" "$build/demo-service.log" || echo "not started") (log: $build/demo-service.log)"
else
  echo "demo service: already answering on 127.0.0.1:$port"
fi
trap '[ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true' EXIT
"$build/bin/tolvane" "$@"
