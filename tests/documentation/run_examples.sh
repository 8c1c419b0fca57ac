#!/usr/bin/env bash
# Runs every example of the README, of the manual pages and of the programs'
# --help as written, in a directory holding the shipped examples, with the
# built programs first on the PATH. An example is a line "$ command" inside a
# fenced block of the README or between .EX and .EE of a manual page, or a
# line "Example: command" or "Classic: command" of a --help text; each must
# end with status 0. A help text's "Example:" is read as options, so it
# writes nothing on standard output (its output goes to a file); its
# "Classic:" holds the classic dialogue, which standard output shows.
#   run_examples.sh PROGRAM_DIR SOURCE_DIR
set -uo pipefail
programs="$(cd "$1" && pwd)"
source_dir="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$source_dir"/examples/DEMO.* "$work"/
# The names the help texts use: a Unix user's and a classic user's.
for extension in z80 vxl; do
  upper=$(echo "$extension" | tr a-z A-Z)
  cp "$work/DEMO.$upper" "$work/prog.$extension"
  cp "$work/DEMO.$upper" "$work/PROG.$upper"
done
export PATH="$programs:$PATH"
# A disassembly, the VEXA source that Z80_ZILOG's help example reads.
Z80_VEXADIS -q -s 0x100 -a -o "$work/prog.asm" "$work/DEMO.BIN"

# Each example ends with a NUL; an example that feeds a here-document
# (`<<'EOF'`) takes the lines up to EOF with it.
readme_examples() {
  awk '/^```/ && !heredoc { fenced = !fenced; next }
       heredoc { printf "\n%s", $0; if ($0 == "EOF") { heredoc = 0; printf "%c", 0 }; next }
       fenced && /^\$ / { printf "%s", substr($0, 3); if ($0 ~ /<<\x27?EOF\x27?$/) heredoc = 1; else printf "%c", 0 }' "$1"
}

# Manual pages escape what roff would take: \- for a hyphen, \(aq for an
# apostrophe, \e for a backslash.
man_examples() {
  awk '/^\.EX/ { inside = 1; next } /^\.EE/ { inside = 0 } inside && /^\$ / { printf "%s%c", substr($0, 3), 0 }' "$1" |
    sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\e/\\/g'
}

failed=0
for document in "$source_dir/README.md" "$source_dir"/man/*.1; do
  case "$document" in
    *.md) examples="$(readme_examples "$document" | tr '\0' '\36')" ;;
    *) examples="$(man_examples "$document" | tr '\0' '\36')" ;;
  esac
  if [ -z "$examples" ]; then
    echo "no examples found in $document"
    failed=1
    continue
  fi
  # Examples are separated by a record separator (octal 36), since one may
  # span several lines.
  while IFS= read -r -d $'\36' example; do
    (cd "$work" && bash -c "$example" </dev/null >"$work/.example.out" 2>&1)
    status=$?
    if [ "$status" -ne 0 ]; then
      echo "FAILED ($status): ${example%%$'\n'*}   [$(basename "$document")]"
      cat "$work/.example.out"
      failed=1
    else
      echo "ok: ${example%%$'\n'*}   [$(basename "$document")]"
    fi
  done <<<"$examples"
done
for program in Z80_VEXADIS Z80_VEXA Z80_NUMO; do
  help="$("$programs/$program" --help)"
  if ! grep -q '^Example: ' <<<"$help" || ! grep -q '^Classic: ' <<<"$help"; then
    echo "no examples found in $program --help"
    failed=1
    continue
  fi
  while IFS= read -r line; do
    kind="${line%%:*}"
    example="${line#*: }"
    (cd "$work" && bash -c "$example" </dev/null >"$work/.example.out" 2>"$work/.example.err")
    status=$?
    shown="$(wc -c <"$work/.example.out")"
    if [ "$status" -ne 0 ]; then
      echo "FAILED ($status): $example   [$program --help]"
      cat "$work/.example.out" "$work/.example.err"
      failed=1
    elif [ "$kind" = Example ] && [ "$shown" -ne 0 ]; then
      echo "FAILED (not read as options: it wrote on standard output): $example   [$program --help]"
      head -5 "$work/.example.out"
      failed=1
    elif [ "$kind" = Classic ] && [ "$shown" -eq 0 ]; then
      echo "FAILED (not read as the classic command line: no dialogue): $example   [$program --help]"
      failed=1
    else
      echo "ok: $example   [$program --help]"
    fi
  done < <(grep -E '^(Example|Classic): ' <<<"$help")
done
exit "$failed"
