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

readme_examples() {
  awk '/^```/ { fenced = !fenced; next } fenced && /^\$ / { print substr($0, 3) }' "$1"
}

# Manual pages escape what roff would take: \- for a hyphen, \(aq for an
# apostrophe, \e for a backslash.
man_examples() {
  awk '/^\.EX/ { inside = 1; next } /^\.EE/ { inside = 0 } inside && /^\$ / { print substr($0, 3) }' "$1" |
    sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\e/\\/g'
}

failed=0
for document in "$source_dir/README.md" "$source_dir"/man/*.1; do
  case "$document" in
    *.md) examples="$(readme_examples "$document")" ;;
    *) examples="$(man_examples "$document")" ;;
  esac
  if [ -z "$examples" ]; then
    echo "no examples found in $document"
    failed=1
    continue
  fi
  while IFS= read -r example; do
    (cd "$work" && bash -c "$example" </dev/null >"$work/.example.out" 2>&1)
    status=$?
    if [ "$status" -ne 0 ]; then
      echo "FAILED ($status): $example   [$(basename "$document")]"
      cat "$work/.example.out"
      failed=1
    else
      echo "ok: $example   [$(basename "$document")]"
    fi
  done <<<"$examples"
done
exit "$failed"
