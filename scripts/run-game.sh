#!/usr/bin/env bash
# Runs an existing game root (Data/init.py and Data/main.py, or those scripts packed in
# Data/data.fls; Resources/) with the built program, under xvfb-run when there is no display.
# Extra arguments go to the program.
#   scripts/run-game.sh <game root> [arguments...]
# The program runs from <game root>/bin/zqgame (it finds ../Data and ../Resources beside its own
# folder, and writes bin/EngineLog.txt there): that copy is put in place when it is missing or
# differs from the build's. The game's own files under Data/ and Resources/ are left as they are.
# ZQ_PROGRAM names another program to run (default: the build's bin/zqgame).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
game=${1:?usage: run-game.sh <game root> [arguments...]}
shift
program=${ZQ_PROGRAM:-${ZQ_BUILD_DIR:-$root/build}/bin/zqgame}
if [ ! -x "$program" ]; then
  echo "no program at $program: build it with ./run.sh or scripts/setup.sh zqgame" >&2
  exit 1
fi
if [ ! -f "$game/Data/main.py" ] && [ ! -f "$game/Data/data.fls" ]; then
  echo "$game is not a game root: it has neither Data/main.py nor Data/data.fls" >&2
  exit 1
fi
game=$(cd "$game" && pwd)
mkdir -p "$game/bin"
if ! cmp -s "$program" "$game/bin/zqgame"; then
  cp "$program" "$game/bin/zqgame.new"
  mv "$game/bin/zqgame.new" "$game/bin/zqgame"
fi
echo "game root: $game"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$game/bin/zqgame" "$@"
fi
exec "$game/bin/zqgame" "$@"
