#!/usr/bin/env bash
# Lays out a game root from sample/ with the given program as bin/zqgame and runs it, under
# xvfb-run when there is no display. Extra arguments go to the program.
#   scripts/run-sample.sh <path to zqgame> [arguments...]
# ZQ_GAME_ROOT chooses the game root (default: a fresh temporary folder); ZQ_SAMPLE_FRAMES
# ends the sample after that many frames.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${1:?usage: run-sample.sh <zqgame> [arguments...]}
shift
game=${ZQ_GAME_ROOT:-$(mktemp -d "${TMPDIR:-/tmp}/zqgame.XXXXXX")}
mkdir -p "$game/bin"
cp -R "$root/sample/Resources" "$root/sample/Data" "$game/"
cp "$program" "$game/bin/zqgame"
echo "game root: $game"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$game/bin/zqgame" "$@"
fi
exec "$game/bin/zqgame" "$@"
