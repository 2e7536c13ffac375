#!/usr/bin/env bash
# usage: check_deb.sh BUILD_DIR VERSION
# Packs BUILD_DIR's install tree into a .deb, then checks its file list and control fields,
# unpacks it into a scratch root, runs the unpacked tarnwick-cli and validates the desktop
# entry and the AppStream file (appstreamcli when it is installed).
set -euo pipefail
build=$1
version=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-deb-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}
[ "$(basename "$deb")" = "tarnwick_${version}_amd64.deb" ] || fail "package file name $(basename "$deb")"

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/tarnwick ./usr/bin/tarnwick-cli \
         ./usr/share/applications/org.tarnwick.Tarnwick.desktop \
         ./usr/share/icons/hicolor/scalable/apps/org.tarnwick.Tarnwick.svg \
         ./usr/share/metainfo/org.tarnwick.Tarnwick.metainfo.xml \
         ./usr/share/man/man1/tarnwick-cli.1.gz; do
  grep -qxF "$f" <<<"$files" || fail "$f is not in the package"
done
# Nothing of the build (static libraries, headers, tests) goes in.
if grep -E '\.(a|h)$|/tst_|/bench_' <<<"$files"; then fail "build files in the package"; fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tarnwick ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
description=$(field Description)
summary="Desktop tool for people who look after Firebird databases"
[ "$(head -n 1 <<<"$description")" = "$summary" ] || fail "Description summary: $(head -n 1 <<<"$description")"
[ "$(grep -c "$summary" <<<"$description")" = 1 ] || fail "Description repeats its summary"
[ "$(wc -l <<<"$description")" -ge 2 ] || fail "Description has no extended text"
if tail -n +2 <<<"$description" | grep -qv '^ [^ ]'; then fail "Description lines not indented by one blank"; fi
depends=$(field Depends)
for p in libfbclient2 libqt6core6 libqt6widgets6 libqt6gui6 libqscintilla2-qt6 libsodium23 libxlsxwriter libzip4 libc6; do
  grep -q "\b$p" <<<"$depends" || fail "Depends lacks $p: $depends"
done
grep -q 'firebird3.0-server-core' <<<"$(field Recommends)" || fail "Recommends lacks the embedded engine"
grep -q 'libqt6svg6' <<<"$(field Recommends)" || fail "Recommends lacks the SVG plug-in of the window icon"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
[ -x "$root/usr/bin/tarnwick" ] || fail "tarnwick is not executable"
[ "$("$root/usr/bin/tarnwick-cli" --version)" = "tarnwick-cli $version" ] || fail "unpacked tarnwick-cli does not run"

desktop="$root/usr/share/applications/org.tarnwick.Tarnwick.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Categories=Development;Database;' "$desktop" || fail "categories"
grep -qx 'Exec=tarnwick %f' "$desktop" || fail "Exec line"
grep -qx 'Icon=org.tarnwick.Tarnwick' "$desktop" || fail "Icon line"

metainfo="$root/usr/share/metainfo/org.tarnwick.Tarnwick.metainfo.xml"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo release is not $version"
# Dated when the build was configured, not by a date written in the sources.
built=$(date -u -r "$build/packaging/org.tarnwick.Tarnwick.metainfo.xml" +%F)
grep -q "<release version=\"$version\" date=\"$built\"/>" "$metainfo" || fail "metainfo release date is not $built"

man="$root/usr/share/man/man1/tarnwick-cli.1.gz"
zcat "$man" | grep -q '^\.TH TARNWICK\\-CLI 1 ' || fail "man page has no title line"
# The page is the program's own --help.
"$root/usr/bin/tarnwick-cli" --help | grep -o -- '--[a-z-]*' | sort -u | while read -r option; do
  zcat "$man" | grep -qF -- "${option//-/\\-}" || fail "man page lacks $option"
done
if command -v man >/dev/null; then
  MANWIDTH=100 man -l "$man" 2>&1 >/dev/null | grep . && fail "man reports problems with the page"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
else
  echo "appstreamcli not installed: metainfo only checked for its release"
fi
python3 -c 'import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); sys.exit(r.tag != "{http://www.w3.org/2000/svg}svg")' \
  "$root/usr/share/icons/hicolor/scalable/apps/org.tarnwick.Tarnwick.svg" || fail "icon is not an SVG"
echo "OK: $(basename "$deb"), Depends: $depends"
