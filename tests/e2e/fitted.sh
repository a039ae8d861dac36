#!/usr/bin/env bash
# A show bound with --fit screen shows each picture whole: a picture larger
# than the screen, scaled down at bind time to the display's size, is shown
# centred as the reader extracts it; a small one keeps its size.
source "$(dirname "$0")/lib.sh"
start_display

# 2000x1400 on 1024x768: the height limits, 1097 would be too wide, so the
# width does: 1024x717.
convert -size 2000x1400 gradient:'#1010c0'-'#6060ff' -fill '#000060' -draw 'circle 1000,700 1000,1200' \
  -fill '#a0a0ff' -draw 'rectangle 40,40 400,200' -quality 90 "$work/large.jpg"
convert -size 320x240 gradient:'#c01010'-'#ff6060' -quality 90 "$work/small.jpg"
"$bin/ssaver-pack" bind --fit screen --output "$work/fitted.scr" "$work/large.jpg" "$work/small.jpg" ||
  fail "bind --fit screen failed"

"$bin/ssaver-pack" extract "$work/fitted.scr" large.jpg --output "$work/large-entry.jpg"
"$bin/ssaver-pack" extract "$work/fitted.scr" small.jpg --output "$work/small-entry.jpg"
[[ $(identify -format %wx%h "$work/large-entry.jpg") == 1024x717 ]] ||
  fail "the large picture was fitted to $(identify -format %wx%h "$work/large-entry.jpg")"
cmp -s "$work/small.jpg" "$work/small-entry.jpg" || fail "the small picture was not stored as it is"
convert "$work/large-entry.jpg" -depth 8 "rgb:$work/large.rgb"

run_app slideshow "$work/fitted.scr"

# The centre pixel of a screen dump: blue once the large picture is shown.
is_blue() {
  local -a p
  read -r -a p <<<"$(xwd_centre "$1")"
  ((p[2] > p[0] + 60 && p[2] > p[1] + 60))
}
deadline=$((SECONDS + 20))
shown=""
while ((SECONDS < deadline)); do
  alive "$app_pid" || fail "ssaver ended by itself: $(cat "$work/slideshow.err")"
  grab "$work/now.xwd"
  [[ -n ${xwd_bpl:-} ]] || xwd_layout "$work/now.xwd"
  if is_blue "$work/now.xwd"; then
    shown=yes
    break
  fi
done
[[ -n $shown ]] || fail "the fitted picture was never shown"
convert "xwd:$work/now.xwd" -depth 8 "rgb:$work/now.rgb"
region_matches "$work/now.rgb" 0 $(((screen_h - 717) / 2)) 1024 717 "$work/large.rgb" ||
  fail "the fitted picture is not shown whole and centred as extracted"

kill -TERM "$app_pid"
wait_app "$app_pid" 10
[[ ! -s $work/slideshow.err ]] || fail "unexpected reports: $(cat "$work/slideshow.err")"
echo "fitted ($wm): a 2000x1400 picture shown whole as 1024x717"
