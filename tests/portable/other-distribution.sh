#!/usr/bin/env bash
# The portable show on a distribution it was not built on: a show bound by
# the tree's ssaver-pack, copied into a minimal Debian root of SUITE that has
# only a desktop's client libraries, and run there with chroot against this
# machine's X server, shows its picture centred and fitted and its caption
# as the same show run here does, and ends on a key with status 0.
#   other-distribution.sh SUITE
# The root is made once by scripts/lib/make-root (77 when the archive does not
# serve the suite); running in it needs root.
source "$(dirname "$0")/../e2e/lib.sh"
suite=${1:?usage: other-distribution.sh SUITE}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
if [[ $(id -u) != 0 ]]; then
  echo "SKIP: chroot and mounting need root" >&2
  exit 77
fi
status=0
root=$("$source_dir/scripts/lib/make-root" "$suite") || status=$?
((status != 77)) || exit 77
((status == 0)) || fail "no $suite root could be made"

# One run in a root at a time: they share its mount points.
exec 8>"$root.lock"
flock -w 300 8 || fail "another run holds the $suite root"
inside=/tmp/ssaver-portable-$$
mounted=()
cleanup_launcher() {
  local point
  for point in "${mounted[@]}"; do umount "$point" 2>/dev/null || umount -l "$point" || true; done
  rm -rf "${root:?}$inside"
}

# A wide picture, red on the left and blue on the right: fitted to the
# 1024x768 screen it is 1024x640, with black bands of 64 rows above and below.
convert -size 1600x1000 xc:'#e01010' -fill '#1010e0' -draw 'rectangle 800,0 1599,999' \
  -quality 95 "$work/wide.jpg"
"$bin/ssaver-pack" bind --output "$work/show.scr" "$work/wide.jpg" >/dev/null
"$bin/ssaver-pack" settings "$work/show.scr" --placement fit --caption name --duration 3600 \
  --fade 0 >/dev/null

start_display
mkdir -p "$root$inside" "$root/tmp/.X11-unix" "$root/proc"
cp "$work/show.scr" "$root$inside/show.scr"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
mounted=("$root/tmp/.X11-unix")
# The show reads its pictures from its own file, found through /proc.
mount -t proc proc "$root/proc"
mounted=("$root/proc" "${mounted[@]}")

# Picture and caption both on screen: the screenshot is left in FILE.
shown() {
  local shot=$1 left right top
  screenshot "$shot"
  read -r -a left <<<"$(pixel "$shot" 256 384)"
  read -r -a right <<<"$(pixel "$shot" 768 384)"
  read -r -a top <<<"$(pixel "$shot" 512 30)"
  ((left[0] > 180 && left[2] < 60 && right[2] > 180 && right[0] < 60 && top[0] + top[1] + top[2] < 30)) &&
    (($(caption_pixels "$shot") > 20))
}
shown_or_ended() { ! alive "$app_pid" || shown "$1"; }
# caption_pixels FILE: light pixels in the black band at the bottom left.
caption_pixels() {
  convert -size "${screen_w}x${screen_h}" -depth 8 "rgb:$1" -crop "400x64+0+704" +repage \
    -colorspace gray -threshold 50% -format '%[fx:int(mean*w*h+0.5)]' info:
}

# run_show NAME LAUNCH...: the show run by LAUNCH until its picture and
# caption are on screen (the screenshot kept as $work/NAME.rgb), then ended by
# a key with status 0.
run_show() {
  local name=$1
  shift
  launch=("$@")
  run_app "$name" "${show_path:?}"
  wait_until 30 shown_or_ended "$work/$name.rgb" || true
  alive "$app_pid" && shown "$work/$name.rgb" ||
    fail "the show ($name) never showed its picture and caption: $(cat "$work/$name.err")"
  xdotool key space
  wait_app "$app_pid" 10
  ((app_exit == 0)) || fail "the show ($name) ended with status $app_exit: $(cat "$work/$name.err")"
}
clean_env=(env -i "DISPLAY=$DISPLAY" HOME=/tmp PATH=/usr/bin:/bin LANG=C.UTF-8)
show_path=$work/show.scr run_show here "${clean_env[@]}"
show_path=$inside/show.scr run_show "$suite" "${clean_env[@]}" "$(command -v chroot)" "$root"

# The picture's part of the screen is the same; the caption is drawn about
# alike (the root's FreeType may place a few pixels otherwise).
convert -size "${screen_w}x${screen_h}" -depth 8 "rgb:$work/here.rgb" -crop "${screen_w}x704+0+0" \
  +repage -depth 8 "rgb:$work/here-picture.rgb"
region_matches "$work/$suite.rgb" 0 0 "$screen_w" 704 "$work/here-picture.rgb" ||
  fail "the picture in the $suite root is not placed as here"
here=$(caption_pixels "$work/here.rgb")
there=$(caption_pixels "$work/$suite.rgb")
((there * 2 > here && there < here * 2)) ||
  fail "the caption in the $suite root has $there light pixels, here $here"
echo "portable: the show in a $suite root shows its picture and caption as here and ends with 0"
