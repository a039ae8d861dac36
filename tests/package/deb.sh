#!/usr/bin/env bash
# The Debian package as a user meets it: lintian finds no error; installed
# with dpkg it puts exactly the expected files in place, depends on the
# packages of every library its programs load (its ssaver is the portable
# show, which needs no SDL2), and its ssaver-pack binds a
# show that runs; removed, it leaves nothing behind. The machine is left as
# it was, also when a check fails midway.
export SSAVER_BIN_DIR=/usr/bin
source "$(dirname "$0")/../e2e/lib.sh"
export XDG_CONFIG_HOME="$work/config"

shopt -s nullglob
debs=("${SSAVER_PACKAGE_DIR:?SSAVER_PACKAGE_DIR must name build/pkg}"/ssaver_*_amd64.deb)
shopt -u nullglob
if ((${#debs[@]} != 1)); then
  echo "SKIP: no single package in $SSAVER_PACKAGE_DIR (scripts/package writes it)" >&2
  exit 77
fi
deb=${debs[0]}
if [[ $(id -u) != 0 ]]; then
  echo "SKIP: installing a package needs root" >&2
  exit 77
fi

expected_files=(
  /usr/bin/ssaver
  /usr/bin/ssaver-codec
  /usr/bin/ssaver-pack
  /usr/share/applications/screensavers/ssaver.desktop
  /usr/share/doc/ssaver/README.md
  /usr/share/doc/ssaver/THIRD-PARTY.md
  /usr/share/doc/ssaver/changelog.gz
  /usr/share/doc/ssaver/copyright
  /usr/share/doc/ssaver/docs/architecture.md
  /usr/share/doc/ssaver/docs/binding.md
  /usr/share/doc/ssaver/docs/hosts-and-desktops.md
  /usr/share/doc/ssaver/docs/packaging.md
  /usr/share/doc/ssaver/docs/performance.md
  /usr/share/doc/ssaver/docs/security.md
  /usr/share/doc/ssaver/docs/the-show.md
  /usr/share/doc/ssaver/docs/windows.md
  /usr/share/doc/ssaver/third-party/dav1d
  /usr/share/doc/ssaver/third-party/ffmpeg
  /usr/share/doc/ssaver/third-party/gcc-runtime
  /usr/share/doc/ssaver/third-party/lcms2
  /usr/share/doc/ssaver/third-party/libde265
  /usr/share/doc/ssaver/third-party/libexif
  /usr/share/doc/ssaver/third-party/libheif
  /usr/share/doc/ssaver/third-party/libjpeg-turbo
  /usr/share/doc/ssaver/third-party/libpng
  /usr/share/doc/ssaver/third-party/libtiff
  /usr/share/doc/ssaver/third-party/libwebp
  /usr/share/doc/ssaver/third-party/libstdc++
  /usr/share/doc/ssaver/third-party/mingw-w64
  /usr/share/doc/ssaver/third-party/sdl2
  /usr/share/doc/ssaver/third-party/zlib
  /usr/share/lintian/overrides/ssaver
  /usr/share/man/man1/ssaver-codec.1.gz
  /usr/share/man/man1/ssaver-pack.1.gz
  /usr/share/man/man1/ssaver.1.gz
  /usr/share/ssaver/web/ssaver-maker.html
  /usr/share/ssaver/web/ssaver-player.html
  /usr/share/ssaver/windows/ssaver.scr
  /usr/share/xscreensaver/config/ssaver.xml
)

# One run of this test at a time on a machine, whichever tree it comes from.
exec 9>/run/lock/ssaver-package-test.lock
flock -w 600 9 || fail "another run of the package test holds the machine"

# Never touch an installed ssaver or files of the same names (a `cmake
# --install` to /usr, say): removing the package would take them away.
if dpkg-query -W -f='${db:Status-Status}' ssaver 2>/dev/null | grep -qv '^not-installed$'; then
  echo "SKIP: a package ssaver is on this machine already; the test installs and removes its own" >&2
  exit 77
fi
dpkg-deb -c "$deb" | awk '{ print substr($6, 2) }' >"$work/contents"
while read -r path; do
  [[ $path == */ ]] && continue
  if [[ -e $path || -L $path ]]; then
    echo "SKIP: $path exists already; the package would replace it" >&2
    exit 77
  fi
done <"$work/contents"
# The folders the package brings, and which of them were here before.
grep '/$' "$work/contents" | sed 's:/$::' | while read -r dir; do
  [[ -d $dir ]] && echo "$dir"
done >"$work/dirs-before"

installed=0
remove_package() {
  if ((installed)); then dpkg --purge ssaver >/dev/null 2>&1 || true; fi
}
trap 'remove_package; cleanup' EXIT

lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian reports errors: $(grep -v '^running with root' "$work/lintian.log")"
grep -v '^running with root' "$work/lintian.log" >&2 || true

installed=1
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg -i failed: $(cat "$work/dpkg.log")"

dpkg -L ssaver | while read -r path; do [[ -d $path ]] || echo "$path"; done | sort >"$work/files"
printf '%s\n' "${expected_files[@]}" | sort >"$work/files.expected"
diff "$work/files.expected" "$work/files" >&2 || fail "dpkg -L lists other files than expected (above)"

# Every library a program loads comes from a package it depends on.
depends=$(dpkg-query -W -f='${Depends}' ssaver | tr ',' '\n' | awk '{ print $1 }')
# owner_of PATH: the package of a file, registered under /usr or, on a merged
# /usr, under the link that leads there.
owner_of() {
  local real
  real=$(readlink -f "$1")
  { dpkg -S "$real" 2>/dev/null || dpkg -S "${real#/usr}" 2>/dev/null || true; } | awk -F: 'NR == 1 { print $1 }'
}
for program in ssaver ssaver-pack ssaver-codec; do
  for library in $(objdump -p "/usr/bin/$program" | awk '$1 == "NEEDED" { print $2 }'); do
    path=$(ldconfig -p | awk -v lib="$library" '$1 == lib && /x86-64/ && !found { print $NF; found = 1 }')
    [[ -n $path ]] || fail "$program needs $library, which is not on this machine"
    owner=$(owner_of "$path")
    grep -qx "$owner" <<<"$depends" || fail "$program loads $library from $owner, which is not a dependency"
  done
done

# The screen saver is the portable show: it carries its picture and window
# libraries, so the package does not depend on them for it.
bash "$(dirname "$0")/../portable/dependencies.sh" /usr/bin/ssaver >/dev/null ||
  fail "/usr/bin/ssaver is not the portable show"
! grep -q '^libsdl2' <<<"$depends" || fail "the package still depends on SDL2: $depends"

# The installed tools: bind a show onto the ssaver beside ssaver-pack, list
# it, and run it on a display of its own until a key ends it.
convert -size 200x100 xc:'#e01010' -quality 95 "$work/red.jpg"
ssaver-pack bind --output "$work/show.scr" --compress "$work/red.jpg" >/dev/null 2>"$work/bind.err" ||
  fail "the installed ssaver-pack cannot bind: $(cat "$work/bind.err")"
cmp -s -n "$(stat -c %s /usr/bin/ssaver)" /usr/bin/ssaver "$work/show.scr" ||
  fail "the show does not start with the installed ssaver"
[[ $(ssaver-pack list "$work/show.scr") == red.jpg ]] || fail "list gives: $(ssaver-pack list "$work/show.scr")"
[[ $(printf abc | ssaver-codec hash) == $(printf abc | "$SSAVER_BUILD_BIN/ssaver-codec" hash) ]] ||
  fail "the installed ssaver-codec hashes otherwise than the built one"

start_display
run_app show "$work/show.scr"
red_in_middle() {
  screenshot "$work/shot.rgb"
  local -a centre corner
  read -r -a centre <<<"$(pixel "$work/shot.rgb" $((screen_w / 2)) $((screen_h / 2)))"
  read -r -a corner <<<"$(pixel "$work/shot.rgb" $((screen_w / 2 - 110)) $((screen_h / 2)))"
  ((centre[0] > 200 && centre[1] < 60 && corner[0] < 10))
}
wait_until 15 red_in_middle || fail "the installed show never showed its picture in the middle"
xdotool key space
wait_app "$app_pid" 5
((app_exit == 0)) || fail "the show ended with status $app_exit: $(cat "$work/show.err")"

dpkg -r ssaver >"$work/dpkg.log" 2>&1 || fail "dpkg -r failed: $(cat "$work/dpkg.log")"
installed=0
status=$(dpkg-query -W -f='${db:Status-Status}' ssaver 2>/dev/null || echo not-installed)
[[ $status == not-installed ]] || fail "after dpkg -r the package is still $status"
for path in "${expected_files[@]}"; do
  [[ ! -e $path ]] || fail "$path is left after dpkg -r"
done
grep '/$' "$work/contents" | sed 's:/$::' | while read -r dir; do
  [[ -d $dir ]] && echo "$dir"
done >"$work/dirs-after"
diff "$work/dirs-before" "$work/dirs-after" >&2 || fail "dpkg -r leaves folders behind (above)"
echo "package: lintian, dpkg -i, the files, the dependencies, bind and show, dpkg -r"
