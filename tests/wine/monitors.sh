#!/usr/bin/env bash
# The .scr on two monitors as Windows sees them: the X.Org server's dummy
# outputs, a 1280x1024 monitor left of the 1920x1080 primary one (Windows
# puts the primary at 0,0, so the other lies at negative coordinates). The
# monitors are listed so, and the show covers both and centres its picture on
# each; with --monitors each, each shows its own; a key, and a move on the
# left monitor, end it.
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/../e2e/hosts.sh"
if [[ $(id -u) != 0 ]] || ! command -v Xorg >/dev/null || ! compgen -G "/usr/lib/xorg/modules/drivers/dummy_drv.so" >/dev/null; then
  echo "skipped: needs root and the X.Org server's dummy driver (scripts/install-deps)"
  exit 77
fi
screen_w=3200
screen_h=1080
start_dummy_display DUMMY0=1920x1080+1280+0 DUMMY1=1280x1024+0+0

# Windows sees both monitors (once Wine has taken in the outputs' layout).
want=$'0,0 1920x1080\n-1280,0 1280x1024\nvirtual -1280,0 3200x1080'
monitors_seen() {
  "${launch[@]}" "${SSAVER_MONITOR_LIST:?the monitor lister}" 2>/dev/null | tr -d '\r' >"$work/monitors"
  [[ $(cat "$work/monitors") == "$want" ]]
}
wait_until 20 monitors_seen || fail "Windows sees these monitors: $(cat "$work/monitors")"
solid_jpeg "$work/small.jpg" 801x601 '#e01010'
solid_jpeg "$work/blue.jpg" 801x601 '#1010e0'

pack_bind --output "$work/slides.scr" "$work/small.jpg" >/dev/null
run_app show "$work/slides.scr" /s
wait_box 20 1280 0 1920 1080 "801 601 559 239" "the primary monitor"
wait_box 5 0 0 1280 1024 "801 601 239 211" "the monitor left of it"
# Below the smaller monitor lies no monitor at all: nothing is drawn there.
[[ $(colour_at 640 1050) == "0 0 0" ]] || fail "drawn below the left monitor: $(colour_at 640 1050)"
xdotool key space
wait_app "$app_pid" 10
((app_exit == 0)) || fail "a key: ended with status $app_exit: $(cat "$work/show.err")"

# Each monitor its own picture; a move of 6 pixels on the left monitor,
# where the pointer rests at negative desktop coordinates, ends the show.
pack_bind --output "$work/each.scr" "$work/small.jpg" "$work/blue.jpg" >/dev/null
"$bin/ssaver-pack" settings "$work/each.scr" --monitors each >/dev/null
run_app each "$work/each.scr" /s
# colour_name X Y: red, blue or other.
colour_name() {
  local -a c
  read -r -a c <<<"$(colour_at "$1" "$2")"
  if ((c[0] > 150 && c[2] < 60)); then echo red
  elif ((c[2] > 150 && c[0] < 60)); then echo blue
  else echo other
  fi
}
two_pictures() {
  local left primary
  left=$(colour_name 640 512) primary=$(colour_name 2240 540)
  echo "$left $primary" >"$work/each-colours"
  [[ $left != other && $primary != other && $left != "$primary" ]]
}
wait_until 20 two_pictures || fail "each: the monitors show $(cat "$work/each-colours") (left, primary)"
xdotool mousemove 400 300
sleep 0.3
alive "$app_pid" || fail "each: the show ended without a move"
xdotool mousemove 406 300
wait_app "$app_pid" 10
((app_exit == 0)) || fail "a move: ended with status $app_exit: $(cat "$work/each.err")"
echo "wine monitors: both listed and covered, the picture centred on each, each its own picture, a key and a move on the left monitor end it"
