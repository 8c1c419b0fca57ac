#!/usr/bin/env bash
# Runs the four programs on the shipped examples, each in both of its
# command lines, in a scratch copy of examples/, and shows the outputs.
#   demo.sh [BUILD_DIR]
set -euo pipefail
programs="$(cd "${1:-build}/programs" && pwd)"
examples="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$examples"/DEMO.* "$work"/
cd "$work"
export PATH="$programs:$PATH"

# Shows a command as it would be typed, then runs it.
run() {
  echo
  echo "\$ $1"
  eval "$1"
}

show() {
  echo "--- $1 (first $2 lines) ---"
  tr -d '\r' <"$1" | head -n "$2"
}

echo "=== Z80_VEXADIS: disassembler ==="
run "Z80_VEXADIS -s 0x100 -a -o demo.asm DEMO.BIN"
show demo.asm 24
run "Z80_VEXADIS -s 0x100 -a -l -o demo.lst DEMO.BIN"
show demo.lst 14
echo
echo "The classic command line asks its questions, or takes them from /C:"
run "Z80_VEXADIS DEMO \"/C:Z,8,16'100,N,Y\""

echo
echo "=== Z80_VEXA: Zilog source to VEXA ==="
run "Z80_VEXA -q DEMO.Z80 demo_vexa.asm"
show demo_vexa.asm 16
run "Z80_VEXA DEMO.Z80 DEMO_VEXA"

echo
echo "=== Z80_NUMO: LOAD dialect to MOVE dialect ==="
run "Z80_NUMO -q DEMO.VXL demo_move.asm"
show demo_move.asm 16
run "Z80_NUMO DEMO.VXL DEMO_MOVE"

echo
echo "=== Z80_ZILOG: VEXA to Zilog mnemonics for today's assemblers ==="
run "Z80_ZILOG --for pasmo demo.asm demo_pasmo.asm"
show demo_pasmo.asm 24
if command -v pasmo >/dev/null; then
  run "pasmo demo_pasmo.asm demo_pasmo.bin && cmp demo_pasmo.bin DEMO.BIN && echo the same bytes as DEMO.BIN"
fi
echo
echo "Manual pages: man -l man/Z80_VEXADIS.1 (and Z80_VEXA.1, Z80_NUMO.1, Z80_ZILOG.1); --help shows a summary."
