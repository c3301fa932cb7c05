#!/usr/bin/env bash
# Shared by run.sh and test.sh: install missing Debian packages, configure and build.
#   scripts/setup.sh [target...]     (no target: everything)
# With every package present and the build tree up to date this does no work: no installer
# runs, cmake is configured only when the tree has none (or another build type), and the
# build step finds nothing to do (it re-configures by itself when a CMakeLists.txt changed).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZQ_BUILD_DIR:-$root/build}
type=${ZQ_BUILD_TYPE:-RelWithDebInfo}

read -r -d '' -a wanted < "$root/scripts/packages.txt" || true
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null | awk '/ ok installed$/ {print $1}' || true)
missing=()
for p in "${wanted[@]}"; do
  grep -qxF "$p" <<< "$installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi

# ZQ_DEBUG_INFO=lines builds with line tables only (as CI does; see CMakeLists.txt).
config=(-DCMAKE_BUILD_TYPE="$type")
[ -n "${ZQ_DEBUG_INFO:-}" ] && config+=(-DZQ_DEBUG_INFO="$ZQ_DEBUG_INFO")
# ZQ_WARNINGS_AS_ERRORS=ON fails the build on any compiler warning (as CI does).
[ -n "${ZQ_WARNINGS_AS_ERRORS:-}" ] && config+=(-DZQ_WARNINGS_AS_ERRORS="$ZQ_WARNINGS_AS_ERRORS")
configured() { grep -qx "$1" "$build/CMakeCache.txt" 2>/dev/null; }
if [ ! -f "$build/build.ninja" ] || ! configured "CMAKE_BUILD_TYPE:STRING=$type" ||
   { [ -n "${ZQ_DEBUG_INFO:-}" ] && ! configured "ZQ_DEBUG_INFO:STRING=$ZQ_DEBUG_INFO"; } ||
   { [ -n "${ZQ_WARNINGS_AS_ERRORS:-}" ] && ! configured "ZQ_WARNINGS_AS_ERRORS:BOOL=$ZQ_WARNINGS_AS_ERRORS"; }; then
  cmake -S "$root" -B "$build" -G Ninja "${config[@]}"
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
