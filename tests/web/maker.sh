#!/usr/bin/env bash
# The maker page in Debian's chromium (maker.test.js makes the shows) against
# ssaver-pack and the native show: JPEG pictures with fitting off give the
# bytes of "ssaver-pack bind --base BASE" followed by "ssaver-pack settings",
# with and without a password (which extract then takes); the Linux show
# plays under Xvfb; fitted pictures are in the box, upright, dated and
# without GPS by the project's EXIF reader; other formats become JPEG; HEIC
# and text files are skipped, a picture that does not decode is named, and
# the show is still made.
source "$(dirname "$0")/../e2e/lib.sh"
source_dir=${SSAVER_SOURCE_DIR:?}
page=${SSAVER_WEB_DIR:?}/ssaver-maker.html
bases=$SSAVER_WEB_DIR/maker-bases
tests_bin=${SSAVER_TEST_BIN_DIR:?}
if [[ ! -f $page ]]; then
  echo "SKIP: $page is not built (web/build with the bases)" >&2
  exit 77
fi
[[ -d $source_dir/web/node_modules/playwright-core ]] ||
  fail "playwright-core is not installed in web/node_modules (scripts/install-deps)"
pack=("$bin/ssaver-pack")

# with_exif JPEG ORIENTATION DATE GPS: an EXIF segment right after the start
# of the image: the orientation, DateTimeOriginal (unless empty) and, when GPS
# is 1, a GPS directory with a latitude.
with_exif() {
  python3 - "$@" <<'PY'
import struct, sys
path, orientation, date, gps = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4] == "1"
def ifd(entries, start):
    # entries: (tag, type, count, value bytes); values over 4 bytes follow.
    out, extra = struct.pack("<H", len(entries)), b""
    data_at = start + 2 + 12 * len(entries) + 4
    for tag, kind, count, value in entries:
        if len(value) <= 4:
            out += struct.pack("<HHI", tag, kind, count) + value.ljust(4, b"\0")
        else:
            out += struct.pack("<HHII", tag, kind, count, data_at + len(extra))
            extra += value
    return out + b"\0\0\0\0" + extra
ifd0 = [(0x0112, 3, 1, struct.pack("<H", orientation))]
size0 = 2 + 12 * (1 + 1 + gps) + 4
exif_at = 8 + size0
exif = ifd([(0x9003, 2, 20, date.encode() + b"\0")] if date else [], exif_at)
gps_at = exif_at + len(exif)
ifd0.append((0x8769, 4, 1, struct.pack("<I", exif_at)))
if gps:
    ifd0.append((0x8825, 4, 1, struct.pack("<I", gps_at)))
tiff = b"II*\0" + struct.pack("<I", 8) + ifd(ifd0, 8) + exif
if gps:
    tiff += ifd([(0x0001, 2, 2, b"N\0"), (0x0002, 5, 3, struct.pack("<6I", 48, 1, 51, 1, 29, 1))],
                gps_at)
payload = b"Exif\0\0" + tiff
data = open(path, "rb").read()
segment = b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload
open(path, "wb").write(data[:2] + segment + data[2:])
PY
}

# ---- the pictures -------------------------------------------------------------
mkdir -p "$work/six" "$work/mixed" "$work/flat"
convert -size 800x600 gradient:'#c03020'-'#f0e0a0' -quality 90 "$work/six/a-sunset.jpg"
convert -size 600x400 gradient:'#2040c0'-'#a0f0e0' -quality 90 "$work/six/b-turned.jpg"
with_exif "$work/six/b-turned.jpg" 6 "2019:05:04 10:11:12" 0
convert -size 640x480 plasma:green-blue -quality 88 "$work/six/c-where.jpg"
with_exif "$work/six/c-where.jpg" 1 "2018:01:02 03:04:05" 1
convert -size 320x240 xc:'#808020' -quality 95 "$work/six/d-olive.jpg"
convert -size 1024x768 gradient:'#000000'-'#ffffff' -quality 80 "$work/six/e-grey.jpg"
convert -size 500x500 radial-gradient:'#ffffff'-'#ff00ff' -quality 90 "$work/six/f-round.jpg"
# Larger than the box, turned, dated, with GPS; of every format the browser
# reads; and what it cannot read.
convert -size 3000x2000 gradient:'#203080'-'#e0c040' -quality 90 "$work/mixed/big-turned.jpg"
with_exif "$work/mixed/big-turned.jpg" 6 "2020:06:07 08:09:10" 1
convert -size 2600x1800 plasma:red-yellow -quality 85 "$work/mixed/wide.jpg"
convert -size 800x600 xc:'#406080' -quality 90 "$work/mixed/small-dated.jpg"
with_exif "$work/mixed/small-dated.jpg" 1 "2017:03:04 05:06:07" 1
convert -size 2400x1600 gradient:'#ff000080'-'#00ff00ff' "$work/mixed/alpha.png"
convert -size 900x600 gradient:'#2080ff'-'#ffffff' "$work/mixed/light.webp"
convert -size 640x480 gradient:'#ff8000'-'#000000' "$work/mixed/dark.avif"
convert -size 640x480 xc:'#00ff00' "$work/mixed/phone.heic"
echo "not a picture" >"$work/mixed/notes.txt"
# Display P3's #c02020 is redder in sRGB (about 210 0 14).
convert -size 64x48 xc:'#c02020' -profile "$source_dir/tests/wine/pictures/display-p3.icc" \
  -quality 95 "$work/mixed/wide-gamut.jpg"
# A PNG by its signature whose data is noise: listed, then refused by the
# decoder while the show is made.
{ printf '\x89PNG\r\n\x1a\n'; head -c 2000 /dev/urandom; } >"$work/mixed/broken.png"
convert -size 640x360 xc:'#ff0000' -quality 95 "$work/flat/1-red.jpg"
convert -size 640x360 xc:'#0000ff' -quality 95 "$work/flat/2-blue.jpg"

password="maker secret"
(umask 077 && printf '%s' "$password" >"$work/password")
six=(six/a-sunset.jpg six/b-turned.jpg six/c-where.jpg six/d-olive.jpg six/e-grey.jpg
  six/f-round.jpg)
# Given in another order than their names: the page and ssaver-pack both sort.
shuffled=("${six[3]}" "${six[0]}" "${six[5]}" "${six[1]}" "${six[4]}" "${six[2]}")
python3 - "$work/plan.json" "$password" "${shuffled[@]}" <<'PY'
import json, sys
out, password, *six = sys.argv[1:]
settings = {"duration": "3", "fade": "1", "placement": "fill", "shuffle": True,
            "caption": "both"}
mixed = ["mixed/" + n for n in ("big-turned.jpg", "wide.jpg", "small-dated.jpg", "alpha.png",
                                "broken.png", "light.webp", "dark.avif", "wide-gamut.jpg",
                                "phone.heic", "notes.txt")]
json.dump({
    "shows": [
        {"name": "six-linux", "platform": "linux", "pictures": six, "order": "name",
         "settings": settings},
        {"name": "six-locked", "platform": "windows", "pictures": six, "order": "name",
         "settings": settings, "password": password},
        {"name": "mixed", "platform": "linux", "pictures": mixed, "fit": "1920x1080",
         "skipped": ["phone.heic", "notes.txt"], "failed": ["broken.png"]},
    ],
    "preview": {"name": "preview", "platform": "linux",
                "pictures": ["flat/1-red.jpg", "flat/2-blue.jpg"],
                "settings": {"duration": "2", "fade": "0.8", "placement": "fill",
                             "caption": "name"}},
    "order": {"pictures": ["six/b-turned.jpg", "six/a-sunset.jpg", "six/c-where.jpg",
                           "six/d-olive.jpg"],
              "dated": ["c-where.jpg", "b-turned.jpg", "a-sunset.jpg", "d-olive.jpg"]},
}, open(out, "w"))
PY

# ---- the page -------------------------------------------------------------------
SSAVER_SOURCE_DIR=$source_dir node "$(dirname "$0")/maker.test.js" "$page" "$work" ||
  fail "the page's cases failed"
made=$work/made

# ---- byte for byte against ssaver-pack --------------------------------------------
settings=(--duration 3 --fade 1 --placement fill --shuffle --caption both)
"${pack[@]}" bind --base "$bases/ssaver" --order name --output "$work/six-linux.pack" \
  "${six[@]/#/$work/}" >/dev/null
"${pack[@]}" settings "$work/six-linux.pack" "${settings[@]}" >/dev/null
cmp "$work/six-linux.pack" "$made/six-linux" ||
  fail "the Linux show differs from ssaver-pack's"
"${pack[@]}" bind --base "$bases/ssaver.scr" --order name --compress --encrypt \
  --password-file "$work/password" --output "$work/six-locked.pack" "${six[@]/#/$work/}" >/dev/null
"${pack[@]}" settings "$work/six-locked.pack" "${settings[@]}" >/dev/null
cmp "$work/six-locked.pack" "$made/six-locked.scr" ||
  fail "the Windows show with a password differs from ssaver-pack's"
echo "web.maker: both shows are byte for byte ssaver-pack's" >&2

# ---- the Windows show: listed, and its pictures back with the password ------------
[[ $("${pack[@]}" list "$made/six-locked.scr" | xargs) == "a-sunset.jpg b-turned.jpg c-where.jpg d-olive.jpg e-grey.jpg f-round.jpg" ]] ||
  fail "ssaver-pack list reads: $("${pack[@]}" list "$made/six-locked.scr" | xargs)"
for picture in "${six[@]}"; do
  name=${picture#six/}
  "${pack[@]}" extract "$made/six-locked.scr" "$name" --password-file "$work/password" \
    --output "$work/back-$name" || fail "extract $name with the password failed"
  cmp -s "$work/back-$name" "$work/$picture" || fail "$name came back changed"
done

# ---- fitted, converted and skipped ------------------------------------------------
entries=$("${pack[@]}" list "$made/mixed" | xargs)
[[ $entries == "big-turned.jpg wide.jpg small-dated.jpg alpha.jpg light.jpg dark.jpg wide-gamut.jpg" ]] ||
  fail "the fitted show holds: $entries"
mkdir -p "$work/fitted"
for name in $entries; do
  "${pack[@]}" extract "$made/mixed" "$name" --output "$work/fitted/$name"
  [[ $(identify -format '%m' "$work/fitted/$name") == JPEG ]] || fail "$name is no JPEG"
  read -r w h < <(identify -format '%w %h\n' "$work/fitted/$name")
  ((w <= 1920 && h <= 1080)) || fail "$name is ${w}x$h, larger than 1920x1080"
done
# Upright: the turned 3000x2000 picture stands 720x1080.
[[ $(identify -format '%wx%h' "$work/fitted/big-turned.jpg") == 720x1080 ]] ||
  fail "the turned picture is $(identify -format '%wx%h' "$work/fitted/big-turned.jpg"), not 720x1080"
[[ $(identify -format '%wx%h' "$work/fitted/small-dated.jpg") == 800x600 ]] ||
  fail "a picture that fits was resized"
# The date alone (a segment of 70 bytes: no GPS, nothing else), upright.
exif() { "$tests_bin/ssaver-picture-exif" "$work/fitted/$1" | cut -d' ' -f2-; }
[[ $(exif big-turned.jpg) == "orientation=1 taken=2020:06:07 08:09:10 exif=70" ]] ||
  fail "big-turned.jpg carries: $(exif big-turned.jpg)"
[[ $(exif small-dated.jpg) == "orientation=1 taken=2017:03:04 05:06:07 exif=70" ]] ||
  fail "small-dated.jpg carries: $(exif small-dated.jpg)"
for name in wide.jpg alpha.jpg light.jpg dark.jpg wide-gamut.jpg; do
  [[ $(exif "$name") == "orientation=1 taken=- exif=0" ]] || fail "$name carries: $(exif "$name")"
done
# A picture that fits but carries a colour profile is made sRGB.
read -r red green blue < <(convert "$work/fitted/wide-gamut.jpg" -crop 1x1+30+20 \
  -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]\n' info:)
((red >= 200 && green <= 12 && blue <= 24)) ||
  fail "the wide-gamut picture is $red $green $blue, not converted to sRGB (about 210 0 14)"
# The browser's encoder names the colours it wrote: sRGB.
profile=$(identify -format '%[profile:icc]' "$work/fitted/wide-gamut.jpg" 2>/dev/null || true)
[[ $profile == sRGB ]] || fail "the wide-gamut picture's profile is \"$profile\", not sRGB"
# The first pixel of the turned picture: its top-left after turning is the
# stored bottom-left, the gradient's end colour (#e0c040).
corner=$(convert "$work/fitted/big-turned.jpg" -crop 1x1+2+2 -format '%[fx:int(255*r)] %[fx:int(255*b)]' info:)
read -r red blue <<<"$corner"
((red > 180 && blue < 110)) || fail "the turned picture is not upright (corner $corner)"

# ---- the Linux show plays -----------------------------------------------------------
chmod +x "$made/six-linux"
start_display
run_app maker "$made/six-linux"
deadline=$(($(now_us) + 20000000))
while :; do
  (($(now_us) < deadline)) || fail "the made Linux show showed nothing"
  alive "$app_pid" || fail "the made Linux show ended: $(cat "$work/maker.err")"
  screenshot "$work/now.rgb"
  all_black "$work/now.rgb" || break
  sleep 0.1
done
kill -TERM "$app_pid"
wait_app "$app_pid" 10
echo "web.maker: all cases passed" >&2
