#!/usr/bin/env bash
# Installs what is missing, builds, and runs the client on the sample resources.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
build=${ZQ_BUILD_DIR:-$root/build}
if [ ! -x "$build/bin/zqgame" ]; then
  echo "the client program was not built" >&2
  exit 1
fi
exec "$root/scripts/run-sample.sh" "$build/bin/zqgame" "$@"
