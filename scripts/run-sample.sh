#!/usr/bin/env bash
# Lays out a game root from sample/ (its tile map made by tools/make_sample_map.py) and runs it
# with the given program (scripts/run-game.sh). Extra arguments go to the program.
#   scripts/run-sample.sh <path to zqgame> [arguments...]
# ZQ_SAMPLE_ROOT chooses the folder the sample is laid out in (default: a fresh temporary
# folder; its Data/ and Resources/ are replaced). ZQ_SAMPLE_FRAMES ends the sample that many
# frames after its last key or mouse event.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${1:?usage: run-sample.sh <zqgame> [arguments...]}
shift
game=${ZQ_SAMPLE_ROOT:-$(mktemp -d "${TMPDIR:-/tmp}/zqgame.XXXXXX")}
mkdir -p "$game"
rm -rf "$game/Data" "$game/Resources"
cp -R "$root/sample/Resources" "$root/sample/Data" "$game/"
python3 "$root/tools/make_sample_map.py" "$game/Resources"
ZQ_PROGRAM=$program exec "$root/scripts/run-game.sh" "$game" "$@"
