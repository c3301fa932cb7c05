#!/usr/bin/env bash
# Runs every test program whole, as a developer runs a gtest binary: one process per program,
# started in its own build folder, every test twice in a shuffled order. ctest runs each test
# in a process of its own; this finds what one test leaves behind for the next.
#   scripts/test-whole.sh [gtest argument...]   (default: --gtest_repeat=2 --gtest_shuffle)
# ZQ_JOBS programs run at once (default 4); each log is kept in <build>/whole/<program>.log.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZQ_BUILD_DIR:-$root/build}
logs=$build/whole
mkdir -p "$logs"
[ $# -gt 0 ] || set -- --gtest_repeat=2 --gtest_shuffle

run_one() {
  local program=$1; shift
  local name; name=$(basename "$program")
  local wrap=()
  [ -n "${DISPLAY:-}" ] || wrap=(xvfb-run -a -s "-screen 0 1280x1024x24")
  (cd "$(dirname "$program")" && "${wrap[@]}" "./$name" "$@") > "$logs/$name.log" 2>&1
  local rc=$?
  echo "$name rc=$rc"
  return $rc
}
export -f run_one
export logs

find "$build/tests" -type f -name 'zq_*_tests' -perm -u+x | sort |
  xargs -P "${ZQ_JOBS:-4}" -I{} bash -c 'run_one "$@"' _ {} "$@"
status=$?
[ $status -eq 0 ] && echo "every test program passed whole" || echo "failed: see $logs"
exit $status
