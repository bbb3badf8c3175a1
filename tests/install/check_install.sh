#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop expects of it: every file
# in its place, a valid menu entry and AppStream metadata, an icon that is an SVG, a guide of
# several pages with pictures, and a Debian package that names its dependencies.
# Usage: check_install.sh BUILD_DIR [bin/OTHER_TOOL ...]
set -euo pipefail
build="$1"; shift
id=example.quorvale.Hollowmere
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/Hollowmere bin/hollowmere-cutlist "$@" share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg \
         share/hollowmere/UserGuide.pdf; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
for f in bin/Hollowmere bin/hollowmere-cutlist "$@"; do
  [ -x "$prefix/$f" ] || fail "$f is not executable"
done

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null ||
  fail "AppStream metadata: $(appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml")"
python3 - "$prefix/share/icons/hicolor/scalable/apps/$id.svg" <<'PY' || fail "the icon is no SVG"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
PY

guide="$prefix/share/hollowmere/UserGuide.pdf"
pages=$(pdfinfo "$guide" | awk '/^Pages:/ {print $2}')
[ "$pages" -ge 6 ] || fail "the guide has $pages pages"
pictures=$(pdfimages -list "$guide" | tail -n +3 | wc -l)
[ "$pictures" -ge 4 ] || fail "the guide holds $pictures pictures"
text=$(pdftotext "$guide" -)
for want in "First start and the data folder" "Invalid Tape Measurement!" "Page 1 of $pages" \
            "Document not found - reinstall software"; do
  grep -qF "$want" <<<"$text" || fail "the guide's text lacks \"$want\""
done

# The package: built from the same install rules, its dependencies found by dpkg-shlibdeps.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null) ||
  fail "cpack -G DEB"
deb=$(ls "$work"/deb/hollowmere_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
grep -q "libqt6widgets6" <<<"$depends" || fail "the package depends on: $depends"
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/Hollowmere ./usr/bin/hollowmere-cutlist ./usr/share/hollowmere/UserGuide.pdf \
         ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
         ./usr/share/icons/hicolor/scalable/apps/$id.svg ./usr/share/doc/hollowmere/copyright \
         ./usr/share/doc/hollowmere/changelog.gz; do
  grep -qF " $f" <<<"$contents" || fail "the package lacks $f"
done

# The programs carry no path of the machine that built them.
dpkg-deb -x "$deb" "$work/unpacked"
source_root="$(cd "$(dirname "$0")/../.." && pwd)"
build_root="$(cd "$build" && pwd)"
for f in "$work"/unpacked/usr/bin/*; do
  for p in "$build_root" "$source_root"; do
    if grep -qaF "$p" "$f"; then fail "${f#"$work"/unpacked} holds the path $p"; fi
  done
done

# Debian's own check of the package: no error.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup installs it)"
lintian_out="$(lintian --fail-on error "$deb" 2>&1)" ||
  fail "lintian finds errors in the package:"$'\n'"$lintian_out"
echo "installed and packaged: $pages pages, $pictures pictures; Depends: $depends; lintian: no error"
