#!/usr/bin/env bash
# Installs what is missing, builds the client and runs it: on the sample, or with
#   ./run.sh --game <game root> [arguments...]   (or ZQ_GAME_ROOT=<game root> ./run.sh)
# on an existing game root, whose files it leaves alone. Other arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
game=${ZQ_GAME_ROOT:-}
if [ "${1:-}" = "--game" ]; then
  game=${2:?usage: run.sh --game <game root> [arguments...]}
  shift 2
fi
"$root/scripts/setup.sh" zqgame
build=${ZQ_BUILD_DIR:-$root/build}
if [ -n "$game" ]; then
  exec "$root/scripts/run-game.sh" "$game" "$@"
fi
exec "$root/scripts/run-sample.sh" "$build/bin/zqgame" "$@"
