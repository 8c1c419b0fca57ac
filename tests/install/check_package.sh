#!/usr/bin/env bash
# Makes the Debian package of a build in a temporary directory and checks it
# with lintian: no error, and the parts that the package must hold.
#   check_package.sh BUILD_DIR
# Exits 77 (skipped) where dpkg-deb or lintian is missing.
set -euo pipefail
build="$1"
for tool in cpack dpkg-deb lintian; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
package="$(ls "$work"/*.deb)"
contents="$(dpkg-deb -c "$package")"
for part in usr/bin/Z80_VEXADIS usr/share/man/man1/Z80_VEXADIS.1.gz \
            usr/share/doc/z80-vexa-tools/copyright usr/share/doc/z80-vexa-tools/changelog.gz; do
  grep -q "\./$part\$" <<<"$contents" || { echo "the package lacks $part"; exit 1; }
done
# Errors and warnings fail the test; the report shows them with their explanation.
report="$(lintian --info --fail-on error,warning "$package" 2>&1)" || { echo "$report"; exit 1; }
echo "lintian accepts $(basename "$package")"
