#!/usr/bin/env bash
# Installs a build into a fresh prefix and checks what lands there: the four
# programs (which run), a manual page each (which man can show), the licence.
#   check_install.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for program in Z80_VEXADIS Z80_VEXA Z80_NUMO Z80_ZILOG; do
  "$prefix/bin/$program" --version | grep "^$program (Z80 VEXA tools) " >/dev/null
  page="$prefix/share/man/man1/$program.1.gz"
  test -s "$page"
  if command -v man >/dev/null 2>&1; then
    MANWIDTH=80 man -l "$page" 2>/dev/null | grep "^NAME" >/dev/null
  fi
done
test -s "$prefix/share/doc/z80-vexa-tools/LICENSE"
test -s "$prefix/share/doc/z80-vexa-tools/copyright"
echo "installed and checked in a temporary prefix"
