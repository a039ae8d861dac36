#!/usr/bin/env bash
# A bound ssaver shows black, then its pictures in catalogue order about one a
# second, each centred and equal to the decoded JPEG; a picture larger than
# the screen shows its middle; rebinding or removing its file does not
# disturb it.
source "$(dirname "$0")/lib.sh"
start_display

# Three pictures told apart by their dominant channel; the last one is larger
# than the screen.
convert -size 320x240 gradient:'#c01010'-'#ff6060' -fill '#600000' -draw 'circle 160,120 160,170' \
  -quality 90 "$work/red.jpg"
convert -size 201x301 gradient:'#10b010'-'#60ff60' -fill '#005000' -draw 'rectangle 40,40 160,260' \
  -quality 90 "$work/green.jpg"
convert -size 1100x900 gradient:'#1010c0'-'#6060ff' -fill '#000060' -draw 'circle 550,450 550,700' \
  -fill '#a0a0ff' -draw 'rectangle 20,20 200,100' -quality 90 "$work/blue.jpg"
pack_bind --output "$work/slides.scr" "$work/red.jpg" "$work/green.jpg" \
  --compress "$work/blue.jpg" >/dev/null

# What the screen should show of each: the decoded JPEG at natural size.
for name in red green blue; do convert "$work/$name.jpg" -depth 8 "rgb:$work/$name.rgb"; done
# blue is 1100x900 on 1024x768: at (-38, -66), so the screen shows its middle.
convert "$work/blue.jpg" -crop "${screen_w}x${screen_h}+38+66" +repage -depth 8 "rgb:$work/blue-visible.rgb"

# State of a screen dump from the pixels at the screen's centre: "black" only
# when its neighbours are black too (the bare root window is a black and
# white weave).
classify() {
  local -a p
  read -r -a p <<<"$(xwd_centre "$1")"
  local r=${p[0]} g=${p[1]} b=${p[2]}
  if [[ ${p[*]} == "0 0 0 0 0 0 0 0 0" ]]; then echo black
  elif ((r > g + 60 && r > b + 60)); then echo red
  elif ((g > r + 60 && g > b + 60)); then echo green
  elif ((b > r + 60 && b > g + 60)); then echo blue
  else echo "other($r,$g,$b)"
  fi
}

# Screenshots from the start, so the short black phase before the first tick
# is not missed while waiting for the window; what comes before it is the
# bare screen.
run_app slideshow "$work/slides.scr"

states=()
last=""
# A change is seen by a grab but came after the grab before it began: each
# red is known to lie between that earlier start and the end of its grab.
first_red_from="" first_red_to="" second_red_from="" second_red_to=""
grab_began=""
deadline=$((SECONDS + 25))
while ((${#states[@]} < 5 && SECONDS < deadline)); do
  alive "$app_pid" || fail "ssaver ended by itself: $(cat "$work/slideshow.err")"
  previous_began=$grab_began
  grab_began=$(date +%s%N)
  grab "$work/now.xwd"
  grab_ended=$(date +%s%N)
  [[ -n ${xwd_bpl:-} ]] || xwd_layout "$work/now.xwd"
  state=$(classify "$work/now.xwd")
  [[ ${#states[@]} == 0 && $state != black && $state != red ]] && continue
  if [[ $state != "$last" ]]; then
    states+=("$state")
    last=$state
    cp "$work/now.xwd" "$work/state-${#states[@]}-$state.xwd"
    if [[ $state == red ]]; then
      if [[ -z $first_red_to ]]; then
        first_red_from=${previous_began:-$grab_began} first_red_to=$grab_ended
      else
        second_red_from=${previous_began:-$grab_began} second_red_to=$grab_ended
      fi
    fi
  fi
done
[[ "${states[*]}" == "black red green blue red" ]] || fail "shown in this order: ${states[*]}"
window_shown MainForm || fail "no window named MainForm"
for dump in "$work"/state-*.xwd; do convert "xwd:$dump" -depth 8 "rgb:${dump%.xwd}.rgb"; done

# Three ticks from red back to red: about one second each, never a burst.
# The grabs bound the time between the two reds; it must be able to lie
# within 2 to 12 seconds.
shortest_ms=$(((second_red_from - first_red_to) / 1000000))
longest_ms=$(((second_red_to - first_red_from) / 1000000))
elapsed_ms=$(((shortest_ms + longest_ms) / 2))
((longest_ms >= 2000 && shortest_ms <= 12000)) ||
  fail "three pictures took $shortest_ms to $longest_ms ms"

all_black "$work/state-1-black.rgb" || fail "the first screen was not all black"
region_matches "$work/state-2-red.rgb" $(((screen_w - 320) / 2)) $(((screen_h - 240) / 2)) 320 240 \
  "$work/red.rgb" || fail "the red picture is not shown centred as decoded"
region_matches "$work/state-4-blue.rgb" 0 0 "$screen_w" "$screen_h" "$work/blue-visible.rgb" ||
  fail "the large picture is not shown as its middle"
# Around the centred picture the window stays black.
[[ $(pixel "$work/state-2-red.rgb" 10 10) == "0 0 0" ]] || fail "no black around the picture"

# Rebinding the file (renamed over) and then removing it while the show runs
# does not disturb it: it keeps showing the pictures it started with, and
# reports nothing.
shows() {
  grab "$work/now.xwd"
  [[ $(classify "$work/now.xwd") == "$1" ]]
}
"$bin/ssaver-pack" bind --output "$work/slides.scr" "$work/green.jpg" >/dev/null
wait_until 15 shows blue || fail "the rebound file disturbed the show: $(cat "$work/slideshow.err")"
rm "$work/slides.scr"
wait_until 15 shows red || fail "the removed file disturbed the show: $(cat "$work/slideshow.err")"
wait_until 15 shows blue || fail "the removed file disturbed the show: $(cat "$work/slideshow.err")"
window_shown MainForm || fail "the window went with the file"

kill -TERM "$app_pid"
wait_app "$app_pid" 10
[[ $app_exit == 143 ]] || fail "SIGTERM gave status $app_exit"
[[ ! -s $work/slideshow.err ]] || fail "unexpected reports: $(cat "$work/slideshow.err")"
echo "slideshow ($wm): ${states[*]}, three pictures in $elapsed_ms ms"
