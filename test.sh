#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
build=${ZQ_BUILD_DIR:-$root/build}
cd "$build"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 300 --repeat until-pass:2 -j "$(nproc)"
fi
exec ctest --output-on-failure --timeout 300 --repeat until-pass:2 -j "$(nproc)"
