#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang, AddressSanitizer and UndefinedBehavior-
# Sanitizer in a build folder of their own, makes their seed corpora and runs them.
#   scripts/fuzz.sh [seconds per harness, default 25] [harness names, default all]
# Each harness grows its own corpus (<build>/corpus/<name>) from its seeds; a crash, a hang over
# 10 s or more than 2 GB of memory leaves its input in <build>/findings/<name> and fails the run.
# ZQ_FUZZ_JOBS harnesses run at once (default half the processors); ZQ_FUZZ_BUILD_DIR moves the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-25}
shift || true
cores=$(nproc)
jobs=${ZQ_FUZZ_JOBS:-$(( cores > 1 ? cores / 2 : 1 ))}

# -O1 and line tables: a quarter less build time, and the harnesses still run fast.
optimise="-O1 -g1 -DNDEBUG"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -fsanitize-ignorelist=$root/fuzz/ubsan-ignore.txt"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_FUZZ=ON \
  -DZQ_WARNINGS_AS_ERRORS="${ZQ_WARNINGS_AS_ERRORS:-OFF}" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$optimise" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$optimise" > /dev/null
cmake --build "$build" --target zq_fuzzers -j "$cores"

"$root/fuzz/make-seeds.sh" "$build/seeds" "$build/fuzz/fuzz_make_seeds"

if [ $# -gt 0 ]; then
  names=("$@")
else
  mapfile -t names < <(cd "$build/fuzz" && ls fuzz_* | grep -v '^fuzz_make_seeds$' | sed 's/^fuzz_//')
fi

# Only the interpreter's own allocations are exempt from leak checks.
export LSAN_OPTIONS=suppressions=$root/fuzz/lsan.supp:print_suppressions=0

run_one() {
  local name=$1 build=$2 seconds=$3
  local corpus=$build/corpus/$name findings=$build/findings/$name seeds=$build/seeds/$name
  mkdir -p "$corpus" "$findings" "$seeds"
  rm -f "$findings"/crash-* "$findings"/timeout-* "$findings"/oom-* "$findings"/leak-*
  # The harness runs in its findings folder: the engine log it writes stays there.
  (cd "$findings" && "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
     -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seeds" > "$findings/log" 2>&1)
  local status=$?
  local done runs
  done=$(grep -a 'DONE' "$findings/log" | tail -1 | sed -n 's/.*\(cov: [0-9]*\).*\(ft: [0-9]*\).*/\1 \2/p')
  runs=$(grep -a 'stat::number_of_executed_units' "$findings/log" | awk '{print $2}')
  if [ $status -ne 0 ] || ls "$findings" | grep -qE '^(crash|timeout|oom|leak)-'; then
    echo "FAIL $name (exit $status): see $findings/log"
    grep -a -A30 'ERROR: \|==ERROR\|runtime error\|SUMMARY' "$findings/log" | head -40
    return 1
  fi
  echo "ok   $name: ${runs:-?} runs, ${done:-?}"
}
export -f run_one

printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$build" "$seconds"
