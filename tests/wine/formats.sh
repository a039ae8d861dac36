#!/usr/bin/env bash
# Under Wine, ssaver-pack.exe takes the picture formats other than JPEG,
# recognised by content whatever their names: bind and add store each as a
# JPEG, alpha composited onto black and a picture's ICC profile converted to
# sRGB, the same pixels as the Linux ssaver-pack makes of the same file. A
# corrupt picture is refused with one line that names it and the reason.
source "$(dirname "$0")/../e2e/lib.sh"
start_display

here=$(cd "$(dirname "$0")" && pwd)
p3=$here/pictures/display-p3.icc
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
mkdir -p "$work/pictures" "$work/linux" "$work/windows"

# file|ImageMagick's making of it (or @FILE: tests/wine/pictures/FILE)|the
# entry's colour (R G B, within 3), or "refused|" and the reason. The names'
# extensions say nothing: content decides. wide.png's #c02020 is Display P3's,
# so in sRGB it is redder (192 32 32 would mean no conversion). turned.heic is
# stored 30x40 with a red top left corner and a turn (irot) that shows it
# 40x30, the corner top right. libheif crashes on crash.heic: the crash of
# the child that decodes it is the picture's refusal. (Wine takes a job's
# limits of memory and processor time but does not enforce them, so they are
# not shown at work here.)
cases=(
  "alpha.png|-size 40x30 xc:#ff000080 png32:|128 0 0"
  "palette.png|-size 40x30 xc:#2060a0 png8:|32 96 160"
  "photo.webp|-size 40x30 xc:#2060a0 -quality 95 webp:|32 96 160"
  "lossless.webp|-size 40x30 xc:#60a020 -define webp:lossless=true webp:|96 160 32"
  "deflate.tif|-size 40x30 xc:#a02060 -compress zip tiff:|160 32 96"
  "jpeg.tif|-size 40x30 xc:#a02060 -compress jpeg -quality 95 tiff:|160 32 96"
  "wide.png|-size 40x30 xc:#c02020 -profile $p3 png24:|210 0 14"
  "named-jpg.jpg|-size 40x30 xc:#20a060 png24:|32 160 96"
  "phone.heic|-size 40x30 xc:#2060a0 -quality 90 heic:|32 96 160"
  "camera.avif|-size 40x30 xc:#60a020 -quality 90 avif:|96 160 32"
  "turned.heic|@rotated.heic|32 96 160"
  "cut.png|-size 40x30 plasma: png24:|refused|the file ends early"
  "noise.webp|-size 40x30 xc:#2060a0 webp:|refused|the WebP data cannot be decoded"
  "cut.heic|-size 40x30 xc:#a02060 heic:|refused|No 'meta' box"
  "crash.heic|@../../tools/pack/pictures/decoder-crash.heic|refused|the HEIF decoder crashed on this picture"
)
good=() refused=()
for entry in "${cases[@]}"; do
  IFS='|' read -r file making expected reason <<<"$entry"
  if [[ $making == @* ]]; then
    cp "$here/pictures/${making#@}" "$work/pictures/$file"
  else
    read -ra args <<<"${making% *}"
    convert "${args[@]}" "${making##* }$work/pictures/$file" || fail "ImageMagick could not make $file"
  fi
  if [[ $expected == refused ]]; then refused+=("$file|$reason"); else good+=("$file|$expected"); fi
done
# The corrupt ones: a PNG and a HEIC cut in half, a WebP whose image data is
# overwritten.
for cut in "$work"/pictures/cut.*; do truncate -s "$(($(stat -c %s "$cut") / 2))" "$cut"; done
printf '%*s' 40 '' | tr ' ' '\377' | dd of="$work/pictures/noise.webp" bs=1 seek=30 conv=notrunc 2>/dev/null

# All but the last good picture bound, the last one added.
paths=()
for entry in "${good[@]}"; do paths+=("$(windows_path "$work/pictures/${entry%%|*}")"); done
show=$work/Show.scr
"${launch[@]}" "$win_bin/ssaver-pack.exe" bind --base "$(windows_path "$win_bin/ssaver.scr")" \
  --output "$(windows_path "$show")" "${paths[@]:0:${#paths[@]}-1}" >/dev/null 2>"$work/bind.err" ||
  fail "bind failed: $(cat "$work/bind.err")"
"${launch[@]}" "$win_bin/ssaver-pack.exe" add "$(windows_path "$show")" "${paths[-1]}" \
  >/dev/null 2>"$work/add.err" || fail "add failed: $(cat "$work/add.err")"
linux_paths=()
for entry in "${good[@]}"; do linux_paths+=("$work/pictures/${entry%%|*}"); done
"$bin/ssaver-pack" bind --base "$win_bin/ssaver.scr" --output "$work/Linux.scr" "${linux_paths[@]}" \
  >/dev/null 2>"$work/linux.err" || fail "the Linux bind failed: $(cat "$work/linux.err")"

# channels_near ACTUAL EXPECTED: each of R G B within 3.
channels_near() {
  local -a a e
  read -ra a <<<"$1"
  read -ra e <<<"$2"
  local i
  for i in 0 1 2; do (((a[i] - e[i]) ** 2 <= 9)) || return 1; done
}
for entry in "${good[@]}"; do
  file=${entry%%|*} expected=${entry#*|}
  name=${file%.*}.jpg
  [[ $file == *.jpg ]] && name=$file
  "$bin/ssaver-pack" extract "$show" "$name" --output "$work/windows/$name" 2>"$work/extract.err" ||
    fail "$file: no entry $name: $(cat "$work/extract.err"); the show holds $("$bin/ssaver-pack" list "$show" | xargs)"
  "$bin/ssaver-pack" extract "$work/Linux.scr" "$name" --output "$work/linux/$name"
  described=$(identify -format '%m %wx%h' "$work/windows/$name")
  [[ $described == "JPEG 40x30" ]] || fail "$file: the entry is $described, not a 40x30 JPEG"
  colour=$(convert "$work/windows/$name" -format '%[fx:round(255*p{20,15}.r)] %[fx:round(255*p{20,15}.g)] %[fx:round(255*p{20,15}.b)]' info:)
  channels_near "$colour" "$expected" || fail "$file: the entry's colour is $colour, not $expected"
  differing=$(compare -metric AE "$work/windows/$name" "$work/linux/$name" null: 2>&1) || true
  [[ $differing == 0 ]] || fail "$file: $differing pixels differ from the Linux ssaver-pack's entry"
done

for entry in "${refused[@]}"; do
  file=${entry%%|*} reason=${entry#*|}
  path=$(windows_path "$work/pictures/$file")
  if "${launch[@]}" "$win_bin/ssaver-pack.exe" bind --output "$(windows_path "$work/Refused.scr")" \
    "$path" >/dev/null 2>"$work/refused.err"; then
    fail "$file was bound"
  fi
  message=$(tr -d '\r' <"$work/refused.err")
  [[ $(wc -l <"$work/refused.err") == 1 && $message == "ssaver-pack: Cannot read picture $path: "?* &&
    $message == *"$reason"* ]] || fail "$file: refused with: $message"
done
# The whole folder, with a file that is no picture: the same pictures taken
# and skipped, counted by kind, as by the Linux binder.
printf 'a shopping list\n' >"$work/pictures/notes.txt"
summary_of() { tr -d '\r' <"$1" | grep -o '[0-9]* pictures ([^)]*), [0-9]* scaled, [0-9]* skipped ([^)]*)'; }
expected="11 pictures (2 HEIF, 1 AVIF, 4 PNG, 2 WebP, 2 TIFF), 0 scaled, 5 skipped (2 HEIF, 1 PNG, 1 WebP, 1 other)"
"${launch[@]}" "$win_bin/ssaver-pack.exe" bind --verbose --output "$(windows_path "$work/Folder.scr")" \
  "$(windows_path "$work/pictures")" >/dev/null 2>"$work/folder.err" ||
  fail "binding the folder failed: $(cat "$work/folder.err")"
"$bin/ssaver-pack" bind --verbose --base "$win_bin/ssaver.scr" --output "$work/LinuxFolder.scr" \
  "$work/pictures" >/dev/null 2>"$work/linux-folder.err" ||
  fail "the Linux binder failed on the folder: $(cat "$work/linux-folder.err")"
[[ $(summary_of "$work/linux-folder.err") == "$expected" ]] ||
  fail "the Linux binder's summary: $(cat "$work/linux-folder.err")"
[[ $(summary_of "$work/folder.err") == "$expected" ]] ||
  fail "the folder's summary: $(tr -d '\r' <"$work/folder.err")"
[[ $("$bin/ssaver-pack" list "$work/Folder.scr") == $("$bin/ssaver-pack" list "$work/LinuxFolder.scr") ]] ||
  fail "the folder's entries differ from the Linux binder's"

echo "wine formats: ${#good[@]} pictures of PNG, WebP, TIFF, HEIF and AVIF bound and added as the Linux binder makes them, ${#refused[@]} corrupt ones refused, the folder of them all counted alike"
