#!/usr/bin/env bash
# Writes the script reference (docs/reference/) from the binding tables of a built program:
# the program runs in a temporary game root whose main.py walks its modules.
#   tools/script-reference.sh <path to zqgame>           # rewrites docs/reference/
#   tools/script-reference.sh <path to zqgame> --check   # fails when docs/reference/ differs
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${1:?usage: script-reference.sh <zqgame> [--check]}
mode=${2:-write}
game=$(mktemp -d "${TMPDIR:-/tmp}/zq-reference.XXXXXX")
trap 'rm -rf "$game"' EXIT
mkdir -p "$game/bin" "$game/Data" "$game/Resources"
cp "$program" "$game/bin/zqgame"
: > "$game/Data/init.py"
cat > "$game/Data/main.py" <<PY
import sys
sys.path.insert(0, '$root/tools')
import script_reference
def Start():
    problems = script_reference.write('$game/reference')
    with open('$game/problems.txt', 'w') as out:
        out.write(''.join(line + '\n' for line in problems))
def Loop(seconds):
    return 1
PY
run=("$game/bin/zqgame")
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}")
(cd "$game/bin" && "${run[@]}" > "$game/output.txt" 2>&1) || true
if [ ! -f "$game/problems.txt" ]; then
  cat "$game/output.txt" >&2
  echo "script-reference: the program did not write the reference" >&2
  exit 1
fi
if [ -s "$game/problems.txt" ]; then
  echo "script-reference: doc strings that do not fit their entries:" >&2
  cat "$game/problems.txt" >&2
  exit 1
fi
if [ "$mode" = --check ]; then
  if ! diff -ru "$root/docs/reference" "$game/reference"; then
    echo "docs/reference differs from the binding tables; run: tools/script-reference.sh build/bin/zqgame" >&2
    exit 1
  fi
  exit 0
fi
rm -rf "$root/docs/reference"
mkdir -p "$root/docs"
cp -R "$game/reference" "$root/docs/reference"
echo "wrote $root/docs/reference"
