#!/usr/bin/env bash
# The AppStream metainfo that software centres read: valid (pedantic, without
# the network), installed with the desktop entry and icons it relies on, and
# its latest release is this version.
# Usage: check_metainfo.sh BUILD_FOLDER VERSION
set -uo pipefail
build=$1 version=$2
failed=0
fail() { echo "FAIL: $*"; failed=1; }
command -v appstreamcli >/dev/null || { echo "SKIP: appstreamcli is not installed"; exit 77; }
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /usr >"$dest/install.log" 2>&1 ||
  { cat "$dest/install.log"; echo "FAIL: cmake --install"; exit 1; }
metainfo=$(ls "$dest"/usr/share/metainfo/*.metainfo.xml 2>/dev/null)
[ "$(wc -w <<<"$metainfo")" -eq 1 ] || { echo "FAIL: installed metainfo: '$metainfo'"; exit 1; }

out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "metainfo: $out"
grep -qv -e '^✔' -e '^Validation was successful' <<<"$out" && fail "metainfo remarks: $out"
# The whole installed tree, as a software centre's indexer sees it.
out=$(appstreamcli validate-tree --no-net "$dest" 2>&1) || fail "installed tree: $out"

launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ -f "$dest/usr/share/applications/$launchable" ] || fail "the metainfo launches '$launchable', not installed"
icon=$(sed -n 's/^Icon=//p' "$dest/usr/share/applications/$launchable" 2>/dev/null)
[ -f "$dest/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
  fail "the launched entry's icon '$icon' has no SVG"
latest=$(grep -o -m1 '<release version="[^"]*"' "$metainfo" | sed 's/.*="//; s/"//')
[ "$latest" = "$version" ] || fail "the latest release in the metainfo is '$latest', not $version"

[ $failed -eq 0 ] && echo "the AppStream metainfo is valid and complete"
exit $failed
