#!/usr/bin/env bash
# Runs clazy, Qt's static checker, over the project's own sources (app/, host/, server/) with the
# chosen checks, every warning an error. Needs a configured build folder with compile_commands.json
# (scripts/test.sh makes one). Usage: bash scripts/clazy.sh [build folder]
#
# The checks: clazy's level0 and level1 (Qt idioms that cost or break: detaching containers in
# loops, mixed iterators, overloaded signals, wrong connects, lambdas that capture what dies, ...)
# and rule-of-three, without non-pod-global-static: the global texts are QStringLiteral constants
# whose making allocates nothing, and the start-up cost is measured by bench_startup instead.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${BUILD_DIR:-build}}
checks=level0,level1,no-non-pod-global-static,rule-of-three
if [ ! -f "$build/compile_commands.json" ]; then
  echo "clazy: $build/compile_commands.json is missing (configure with CMAKE_EXPORT_COMPILE_COMMANDS=ON)" >&2
  exit 1
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The sources this build compiles: some are for other platforms or setups (the sound helper's Qt side
# is built only where libcanberra and libspeechd are not), and have no compile command here.
compiled=$(python3 -c 'import json, sys; print("\n".join(e["file"] for e in json.load(open(sys.argv[1]))))' \
  "$build/compile_commands.json")
files=()
while IFS= read -r f; do
  grep -qxF "$PWD/$f" <<<"$compiled" && files+=("$f")
done < <(git ls-files 'app/*.cpp' 'host/*.cpp' 'server/*.cpp')
status=0
printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -n 4 clazy-standalone -p "$build" --checks="$checks" --ignore-dirs='/usr/' >"$log" 2>&1 || status=$?
if grep -E "(warning|error):" "$log"; then
  echo "clazy: the warnings above are errors" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  cat "$log" >&2
  exit "$status"
fi
echo "clazy: ${#files[@]} files, no warning ($checks)"
