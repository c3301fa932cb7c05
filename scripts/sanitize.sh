#!/usr/bin/env bash
# Builds the whole tree with a sanitizer and runs the suite, or the sample, under it.
#   scripts/sanitize.sh asan|tsan [ctest arguments...]   the suite (build-asan / build-tsan)
#   scripts/sanitize.sh asan|tsan sample [frames]        the sample's tour of every page (1000 frames in all)
#   ZQ_SANITIZE_TARGETS="zq_network_tests zqgame" scripts/sanitize.sh tsan   those programs only
# asan is AddressSanitizer + UndefinedBehaviorSanitizer with leak detection; tsan is
# ThreadSanitizer. Suppressions live in scripts/sanitize/. Every report of every process
# (child programs and helpers included) is written under <build>/reports; the run fails when
# any was written, whatever the exit status of the process that wrote it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kind=${1:?usage: sanitize.sh asan|tsan [sample [frames] | ctest arguments...]}
shift
case "$kind" in asan|tsan) ;; *) echo "unknown sanitizer: $kind" >&2; exit 2 ;; esac
build=${ZQ_SANITIZE_BUILD_DIR:-$root/build-$kind}
supp=$root/scripts/sanitize
jobs=${ZQ_JOBS:-$(nproc)}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_SANITIZE="$kind" \
  -DZQ_WARNINGS_AS_ERRORS="${ZQ_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
# ZQ_SANITIZE_TARGETS (names separated by spaces) builds only those programs; ctest then runs
# the tests of the programs built and skips the others.
targets=()
[ -n "${ZQ_SANITIZE_TARGETS:-}" ] && targets=(--target $ZQ_SANITIZE_TARGETS)
cmake --build "$build" -j "$jobs" "${targets[@]}"

reports=$build/reports
rm -rf "$reports"
mkdir -p "$reports"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
# Lock-order checking is off: the X connection's lock is taken in libxcb and released inside
# the Mesa driver that tsan.supp leaves out, so the render thread's table of held locks fills
# up (a TSan CHECK at 64) once the second window's context is switched each frame.
export TSAN_OPTIONS="log_path=$reports/tsan:suppressions=$supp/tsan.supp:halt_on_error=1:detect_deadlocks=0:print_suppressions=0"

xvfb=()
[ -z "${DISPLAY:-}" ] && xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24")

status=0
# The sample tours its 17 pages, sharing the frames among them, so that every page runs.
if [ "${1:-}" = sample ]; then
  frames=${2:-1000}
  ZQ_SAMPLE_TOUR=$(( frames / 17 > 0 ? frames / 17 : 1 )) "$root/scripts/run-sample.sh" "$build/bin/zqgame" || status=$?
else
  skip=()
  [ ${#targets[@]} -gt 0 ] && skip=(-E '_NOT_BUILT$')
  # A failed test runs once more, as in ./test.sh; a sanitizer report from either run still fails.
  (cd "$build" && "${xvfb[@]}" ctest -j "$jobs" --timeout 600 --repeat until-pass:2 --output-on-failure "${skip[@]}" "$@") || status=$?
fi
if [ -n "$(ls -A "$reports")" ]; then
  echo "sanitizer reports:" >&2
  for report in "$reports"/*; do
    echo "--- $report" >&2
    cat "$report" >&2
  done
  [ $status -ne 0 ] || status=1
fi
exit $status
