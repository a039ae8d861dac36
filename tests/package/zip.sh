#!/usr/bin/env bash
# The Windows zip holds exactly the programs, the Linux base, the README and
# the licences, in one folder named by the version; the Windows programs are
# Windows executables, the Linux base is the portable show, and the texts have
# Windows line ends.
set -euo pipefail
shopt -s nullglob
zips=("${SSAVER_PACKAGE_DIR:?SSAVER_PACKAGE_DIR must name build/pkg}"/ssaver-*-windows-x64.zip)
shopt -u nullglob
if ((${#zips[@]} != 1)); then
  echo "SKIP: no single Windows zip in $SSAVER_PACKAGE_DIR (scripts/package writes it)" >&2
  exit 77
fi
zip=${zips[0]}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
work=$(mktemp -d "${TMPDIR:-/tmp}/ssaver-zip.XXXXXX")
trap 'rm -rf "$work"' EXIT

top=$(basename "$zip" .zip)
version=${top#ssaver-}
version=${version%-windows-x64}
[[ -f $SSAVER_PACKAGE_DIR/ssaver-$version-source.tar.gz ]] ||
  fail "no source archive ssaver-$version-source.tar.gz beside the zip"

unzip -Z1 "$zip" | sort >"$work/list"
sort >"$work/list.expected" <<LIST
$top/
$top/LICENSE.txt
$top/README.txt
$top/THIRD-PARTY.txt
$top/licences/
$top/licences/GPL-3.txt
$top/licences/LGPL-2.1.txt
$top/licences/LGPL-3.txt
$top/licences/dav1d.txt
$top/licences/ffmpeg.txt
$top/licences/gcc-runtime.txt
$top/licences/lcms2.txt
$top/licences/libde265.txt
$top/licences/libexif.txt
$top/licences/libheif.txt
$top/licences/libjpeg-turbo.txt
$top/licences/libpng.txt
$top/licences/libtiff.txt
$top/licences/libwebp.txt
$top/licences/libstdc++.txt
$top/licences/mingw-w64.txt
$top/licences/sdl2.txt
$top/licences/zlib.txt
$top/ssaver
$top/ssaver-codec.exe
$top/ssaver-maker.html
$top/ssaver-pack.exe
$top/ssaver-player.html
$top/ssaver.scr
LIST
diff "$work/list.expected" "$work/list" >&2 || fail "the zip holds other files than expected (above)"

unzip -q "$zip" -d "$work"
dir=$work/$top
for exe in ssaver.scr ssaver-pack.exe ssaver-codec.exe; do
  [[ $(head -c2 "$dir/$exe") == MZ ]] || fail "$exe is not a Windows executable"
done
[[ $(head -c4 "$dir/ssaver" | od -An -c | tr -d ' ') == 177ELF ]] || fail "ssaver is not a Linux executable"
[[ -x $dir/ssaver ]] || fail "ssaver lost its execute bit in the zip"
bash "$(dirname "$0")/../portable/dependencies.sh" "$dir/ssaver" >/dev/null ||
  fail "the zip's ssaver is not the portable show"
for text in README.txt LICENSE.txt THIRD-PARTY.txt licences/LGPL-2.1.txt; do
  [[ -z $(grep -v $'\r$' "$dir/$text" | head -n1) ]] || fail "$text has lines without Windows line ends"
done
grep -q "ssaver-$version-source.tar.gz" "$dir/README.txt" || fail "README.txt does not name the source archive"
echo "zip: $(wc -l <"$work/list") entries as expected"
