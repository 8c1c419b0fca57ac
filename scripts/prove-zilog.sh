#!/usr/bin/env bash
# Proves a disassembly by the bytes: disassembles IMAGE with Z80_VEXADIS (the
# options after IMAGE are passed on to it), turns the output into Zilog
# mnemonics with Z80_ZILOG for every assembler that is installed (the GNU
# assembler for Z80, pasmo, z80asm), assembles each and compares the bytes
# with the image. Status 0 when every assembler gives the image back.
#   scripts/prove-zilog.sh IMAGE [Z80_VEXADIS OPTIONS...]
#   e.g. scripts/prove-zilog.sh opense.rom -a --deep   (the free ROM of opense-basic)
# The programs are taken from PATH, or from build/programs when it holds them.
set -uo pipefail
if [ $# -lt 1 ] || [ "$1" = "-h" ] || [ "$1" = "--help" ]; then
  sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
image="$1"
shift
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ -x "$here/build/programs/Z80_ZILOG" ]; then PATH="$here/build/programs:$PATH"; fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

Z80_VEXADIS -q "$@" -o "$work/prog.asm" "$image" || { echo "Z80_VEXADIS failed" >&2; exit 2; }
# The first address placed: the image's first byte lies there.
start=$(awk '$1 == ".LOC" { print $2; exit }' "$work/prog.asm" | sed "s/^16'//")
start=$((16#${start:-0}))
hd64180=no
grep -q "\.PROC[[:space:]]*HD64180" "$work/prog.asm" && hd64180=yes

failed=0
tried=0
prove() {  # NAME ASSEMBLED-IMAGE OFFSET
  if cmp -s <(tail -c +$(( $3 + 1 )) "$2") "$image"; then
    echo "$1: the same $(wc -c <"$image") bytes"
  else
    echo "$1: DIFFERENT bytes: $(cmp <(tail -c +$(( $3 + 1 )) "$2") "$image" 2>&1 | head -1)"
    failed=1
  fi
}
for gas in z80-unknown-coff-as z80-unknown-elf-as; do
  command -v "$gas" >/dev/null || continue
  tried=1
  ld="${gas%as}ld"
  Z80_ZILOG -q --for gas "$work/prog.asm" "$work/gas.s" || { echo "gas: Z80_ZILOG marked errors"; failed=1; break; }
  if "$gas" -march=z180+infc -o "$work/gas.o" "$work/gas.s" && "$ld" --oformat binary -Ttext 0 -o "$work/gas.bin" "$work/gas.o"; then
    prove gas "$work/gas.bin" "$start"
  else
    echo "gas: not assembled"; failed=1
  fi
  break
done
if command -v pasmo >/dev/null; then
  tried=1
  if Z80_ZILOG -q --for pasmo "$work/prog.asm" "$work/pasmo.asm" && pasmo "$work/pasmo.asm" "$work/pasmo.bin"; then
    prove pasmo "$work/pasmo.bin" 0
  else
    echo "pasmo: not assembled"; failed=1
  fi
fi
if command -v z80asm >/dev/null; then
  tried=1
  if Z80_ZILOG -q --for z80asm "$work/prog.asm" "$work/z80asm.asm" && z80asm -o "$work/z80asm.bin" "$work/z80asm.asm"; then
    prove z80asm "$work/z80asm.bin" 0
  else
    echo "z80asm: not assembled"; failed=1
  fi
fi
[ "$tried" = 1 ] || { echo "no assembler is installed (scripts/install-deps.sh installs them)" >&2; exit 2; }
[ "$hd64180" = yes ] && echo "(HD64180 code: gas was run with -march=z180)"
exit $failed
