#!/usr/bin/env bash
# Installs what is missing, builds, and runs the client on the sample resources.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
build=${ZQ_BUILD_DIR:-$root/build}
if [ ! -x "$build/app/zqgame" ]; then
  echo "the client program is not built yet"
  exit 0
fi
exec "$root/scripts/run-sample.sh" "$build/app/zqgame"
