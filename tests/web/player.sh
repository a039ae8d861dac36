#!/usr/bin/env bash
# The player page in Debian's chromium against the native show: shows made
# with ssaver-pack, the native show's screenshots from Xvfb at 1280x720, then
# player.test.js plays the same shows in the page at the same size; the
# screenshots are compared here (PSNR of at least 30 dB).
source "$(dirname "$0")/../e2e/lib.sh"
source_dir=${SSAVER_SOURCE_DIR:?}
page=${SSAVER_WEB_DIR:?}/ssaver-player.html
tests_bin=${SSAVER_TEST_BIN_DIR:?}
if [[ ! -f $page ]]; then
  echo "SKIP: $page is not built (web/build)" >&2
  exit 77
fi
[[ -d $source_dir/web/node_modules/playwright-core ]] ||
  fail "playwright-core is not installed in web/node_modules (scripts/install-deps)"
screen_w=1280
screen_h=720
pack=("$bin/ssaver-pack")

# ---- the shows ----------------------------------------------------------------
"${pack[@]}" bind --output "$work/demo.show" "$source_dir"/samples/*.jpg >/dev/null
# A smooth picture larger than the screen, of another shape: fit, fill and
# blur all do something to it.
mkdir -p "$work/large"
convert -seed 7 -size 1800x1500 plasma:orange-navy -blur 0x12 \
  -fill '#e0e0e0' -draw 'circle 900,750 900,1050' -quality 92 "$work/large/large.jpg"
convert -size 600x400 gradient:'#20a020'-'#103060' "$work/large/second.jpg"
for placement in natural fit fill blur; do
  if [[ $placement == natural ]]; then
    cp "$work/demo.show" "$work/natural.show"
  else
    "${pack[@]}" bind --output "$work/$placement.show" "$work"/large/*.jpg >/dev/null
  fi
  "${pack[@]}" settings "$work/$placement.show" --placement "$placement" --duration 60 >/dev/null
done
# A picture larger than the screen, stored lying on its side with the EXIF
# orientation that turns it upright (6, a quarter turn clockwise): at natural
# size the show ignores the turn, fitted and filled it applies it.
# with_orientation IN OUT VALUE: IN with an APP1 Exif segment right after its
# start of image: one IFD, one entry, Orientation (0x0112) SHORT VALUE.
with_orientation() {
  python3 - "$@" <<'PY'
import struct, sys
source, out, value = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(source, "rb").read()
tiff = b"II*\x00" + struct.pack("<I", 8) + struct.pack("<H", 1) + \
    struct.pack("<HHIHH", 0x0112, 3, 1, value, 0) + struct.pack("<I", 0)
payload = b"Exif\x00\x00" + tiff
open(out, "wb").write(data[:2] + b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload + data[2:])
PY
}
mkdir -p "$work/turned"
convert -size 1600x900 gradient:'#d04010'-'#1040d0' -fill '#f0f0f0' -draw 'circle 300,250 300,400' \
  -fill '#20c020' -draw 'rectangle 1000,500 1500,850' -quality 92 "$work/turned/plain.jpg"
with_orientation "$work/turned/plain.jpg" "$work/turned/turned.jpg" 6
for placement in natural fit fill; do
  "${pack[@]}" bind --output "$work/$placement-turned.show" "$work/turned/turned.jpg" >/dev/null
  "${pack[@]}" settings "$work/$placement-turned.show" --placement "$placement" --duration 60 >/dev/null
done
# Every other orientation, on a picture smaller than the screen: fitted, it
# is only turned.
mkdir -p "$work/orient"
convert -size 480x270 gradient:'#d04010'-'#1040d0' -fill '#f0f0f0' -draw 'circle 90,75 90,120' \
  -fill '#20c020' -draw 'rectangle 300,150 450,255' -quality 92 "$work/orient/plain.jpg"
orientations=(2 3 4 5 7 8)
for value in "${orientations[@]}"; do
  with_orientation "$work/orient/plain.jpg" "$work/orient/$value.jpg" "$value"
  "${pack[@]}" bind --output "$work/orientation-$value.show" "$work/orient/$value.jpg" >/dev/null
  "${pack[@]}" settings "$work/orientation-$value.show" --placement fit --duration 60 >/dev/null
done
# Pictures the decoder refuses, in the show's own bytes: one that is no JPEG
# at all (its first bytes overwritten) and one whose header reads but whose
# frame names a quantisation table it never defines (found only when its
# pixels are decoded).
mkdir -p "$work/broken"
convert -size 320x200 gradient:'#808000'-'#008080' -quality 90 "$work/broken/broken.jpg"
for kind in no-jpeg no-table; do
  "${pack[@]}" bind --output "$work/$kind.show" "$work/broken/broken.jpg" >/dev/null
  "${pack[@]}" settings "$work/$kind.show" --placement fit --duration 60 >/dev/null
  python3 - "$work/$kind.show" "$work/broken/broken.jpg" "$kind" <<'PY'
import sys
show, picture, kind = sys.argv[1:]
data = bytearray(open(show, "rb").read())
jpeg = open(picture, "rb").read()
at = data.find(jpeg)
assert at > 0 and data.find(jpeg, at + 1) < 0, "the picture is not stored as it is"
if kind == "no-jpeg":
    data[at:at + 4] = b"GIF8"
else:
    sof = jpeg.find(b"\xff\xc0")
    assert sof > 0
    data[at + sof + 12] = 3  # the first component's table selector
open(show, "wb").write(data)
PY
done
mkdir -p "$work/fade" "$work/caption" "$work/shuffle"
convert -size 1280x720 xc:'#ff0000' "$work/fade/1-red.jpg"
convert -size 1280x720 xc:'#0000ff' "$work/fade/2-blue.jpg"
"${pack[@]}" bind --output "$work/fade.show" "$work"/fade/*.jpg >/dev/null
"${pack[@]}" settings "$work/fade.show" --duration 2 --fade 1 --placement fit >/dev/null
convert -size 1280x720 xc:'#808080' "$work/caption/Grey Evening.jpg"
"${pack[@]}" bind --output "$work/caption.show" "$work"/caption/*.jpg >/dev/null
"${pack[@]}" settings "$work/caption.show" --caption name --placement fit --duration 60 >/dev/null
for i in 1 2 3 4 5 6; do convert -size 64x64 xc:"rgb($((i * 40)),90,90)" "$work/shuffle/$i.jpg"; done
"${pack[@]}" bind --output "$work/shuffle.show" "$work"/shuffle/*.jpg >/dev/null
"${pack[@]}" settings "$work/shuffle.show" --shuffle --duration 0.5 >/dev/null
# Encrypted with the built-in password (the environment's, unset here, is
# the build's default) and with another one.
env -u SSAVER_ARCHIVE_PASSWORD XDG_CONFIG_HOME="$work/no-config" \
  "${pack[@]}" bind --encrypt --output "$work/encrypted-builtin.show" "$work"/shuffle/1.jpg >/dev/null
other="other secret"
(umask 077 && printf '%s' "$other" >"$work/password")
"${pack[@]}" bind --encrypt --password-file "$work/password" --output "$work/encrypted-other.show" \
  "$work"/shuffle/*.jpg >/dev/null
# Bad input: a text file, a show cut short, a catalogue that claims more
# records than there is room for.
echo "just some text" >"$work/notes.txt"
head -c -100 "$work/demo.show" >"$work/cut.show"
cp "$work/demo.show" "$work/hostile.show"
python3 - "$work/hostile.show" <<'PY'
import os, sys
path = sys.argv[1]
size = os.path.getsize(path)
with open(path, "r+b") as f:
    f.seek(size - 8 - 14 + 4)  # the end record's count, before the trailer
    f.write(b"\xff\xff")
PY
native_message() {
  "$tests_bin/ssaver-archive-verdict" "$work/scratch" "$work/show/$1" |
    sed -n 's/^  catalogue error //p'
}
mkdir -p "$work/show"
for f in notes.txt cut.show hostile.show; do cp "$work/$f" "$work/show/$f"; done
python3 - "$work/expected.json" "$other" "$(native_message notes.txt)" "$(native_message cut.show)" \
  "$(native_message hostile.show)" <<'PY'
import json, sys
out, other, notes, cut, hostile = sys.argv[1:]
for m in (notes, cut, hostile):
    assert m, "the native reader refused nothing"
# The show reports a message with a full stop after a last byte that sorts
# after one.
notes, cut, hostile = (m + "." if m[-1] > "." else m for m in (notes, cut, hostile))
json.dump({"otherPassword": other, "wrongPassword": "Incorrect password for the file entry.",
           "refusals": {"notes.txt": notes, "cut.show": cut, "hostile.show": hostile}},
          open(out, "w"))
PY
chmod +x "$work"/*.show

# ---- the native show's screenshots --------------------------------------------
start_display
native_shot() {
  local name=$1
  run_app "native-$name" "$work/$name.show"
  local deadline=$((SECONDS + 20))
  while :; do
    ((SECONDS < deadline)) || fail "the native $name show showed nothing"
    alive "$app_pid" || fail "the native $name show ended: $(cat "$work/native-$name.err")"
    screenshot "$work/now.rgb"
    all_black "$work/now.rgb" || break
    sleep 0.1
  done
  # Once something is on screen the first picture stays a minute: this one
  # is whole.
  screenshot "$work/now.rgb"
  convert -size "${screen_w}x${screen_h}" -depth 8 "rgb:$work/now.rgb" "$work/native-$name.png"
  kill -TERM "$app_pid"
  wait_app "$app_pid" 10
}
xdotool mousemove 0 0
shots=(natural fit fill blur caption natural-turned fit-turned fill-turned)
for value in "${orientations[@]}"; do shots+=("orientation-$value"); done
for name in "${shots[@]}"; do native_shot "$name"; done
# The native show's report of a picture that does not decode: "TITLE: NAME:
# MESSAGE." on standard error, once its first tick has come.
native_picture_error() {
  local name=$1 line
  run_app "native-$name" "$work/$name.show"
  local deadline=$((SECONDS + 20))
  while :; do
    line=$(grep -m1 ': broken.jpg: ' "$work/native-$name.err" || true)
    [[ -n $line ]] && break
    ((SECONDS < deadline)) || fail "the native $name show reported nothing: $(cat "$work/native-$name.err")"
    sleep 0.1
  done
  kill -TERM "$app_pid"
  wait_app "$app_pid" 10
  # The page reports it without the program's title.
  line=${line#*: }
  echo "$line"
}
no_jpeg=$(native_picture_error no-jpeg)
no_table=$(native_picture_error no-table)
echo "web.player: the native show says \"$no_jpeg\" and \"$no_table\"" >&2
python3 - "$work/expected.json" "$no_jpeg" "$no_table" <<'PY'
import json, sys
path, no_jpeg, no_table = sys.argv[1:]
expected = json.load(open(path))
expected["pictureErrors"] = {"no-jpeg.show": no_jpeg, "no-table.show": no_table}
json.dump(expected, open(path, "w"))
PY

# ---- the page -----------------------------------------------------------------
SSAVER_SOURCE_DIR=$source_dir node "$(dirname "$0")/player.test.js" "$page" "$work" ||
  fail "the page's cases failed"

psnr() {
  local value
  value=$(compare -metric PSNR "$1" "$2" null: 2>&1 || true)
  echo "${value%% *}"
}
for name in "${shots[@]}"; do
  value=$(psnr "$work/native-$name.png" "$work/web-$name.png")
  echo "web.player: $name: PSNR $value dB against the native show" >&2
  [[ $value == inf ]] || awk -v v="$value" 'BEGIN { exit !(v >= 30) }' ||
    fail "$name: the page's picture differs from the native show's (PSNR $value dB)"
done
# The caption: the grey picture differs only in the bottom-left corner, and
# there it does.
convert "$work/web-caption.png" -fill '#808080' -draw 'rectangle 0 600 640 719' \
  "$work/web-caption-masked.png"
[[ $(convert "$work/web-caption-masked.png" -colorspace gray -format '%[fx:standard_deviation*1000]' info: |
  cut -d. -f1) -le 2 ]] || fail "the caption's screenshot differs outside its corner"
[[ $(convert "$work/web-caption.png" -crop 640x120+0+600 -colorspace gray \
  -format '%[fx:standard_deviation*1000]' info: | cut -d. -f1) -ge 20 ]] ||
  fail "no caption in the bottom-left corner"
echo "web.player: all cases passed" >&2
