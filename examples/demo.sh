#!/usr/bin/env bash
# Runs the programs on the shipped examples, from inside examples/ (a slash
# starts an option, so the programs are given plain names here).
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
cd "$(dirname "$0")"

# --- disassembler ---
echo "=== Z80_VEXADIS DEMO /C:Z,8,16'100,N,Y ==="
"$build/programs/Z80_VEXADIS" DEMO "/C:Z,8,16'100,N,Y"
echo "=== DEMO.ASM ==="
tr -d '\r' < DEMO.ASM
# --- Zilog translator ---
echo "=== Z80_VEXA DEMO.Z80 DEMO_VEXA ==="
"$build/programs/Z80_VEXA" DEMO.Z80 DEMO_VEXA
echo "=== DEMO_VEXA.OUT ==="
tr -d '\r' < DEMO_VEXA.OUT
# --- dialect translator ---
echo "=== Z80_NUMO DEMO.VXL DEMO_MOVE ==="
"$build/programs/Z80_NUMO" DEMO.VXL DEMO_MOVE
echo "=== DEMO_MOVE.OUT ==="
tr -d '\r' < DEMO_MOVE.OUT
