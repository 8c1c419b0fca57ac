#!/usr/bin/env bash
# Runs every example of the README and of the manual pages as written, in a
# directory holding the shipped examples, with the built programs first on
# the PATH. An example is a line "$ command" inside a fenced block of the
# README or between .EX and .EE of a manual page; each must end with status 0.
#   run_examples.sh PROGRAM_DIR SOURCE_DIR
set -uo pipefail
programs="$(cd "$1" && pwd)"
source_dir="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$source_dir"/examples/DEMO.* "$work"/
export PATH="$programs:$PATH"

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
exit "$failed"
