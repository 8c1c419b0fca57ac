#!/usr/bin/env bash
# Runs the programs on the shipped examples, from inside examples/ (a slash
# starts an option, so the programs are given plain names here).
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
cd "$(dirname "$0")"

# --- disassembler ---
# --- Zilog translator ---
# --- dialect translator ---
