#!/usr/bin/env bash
# The show's settings: written into a show by ssaver-pack settings (the
# entries stay the same, a reset gives back the bound bytes), refused when
# out of range, and seen on screen: the picture changes after the duration,
# a cross-fade shows colours between the two pictures, fill leaves no black,
# a caption is drawn in the bottom-left corner, and the command line's
# settings win over the show's own. Under Wine the same, with the Windows
# ssaver.scr.
source "$(dirname "$0")/lib.sh"
start_display

convert -size 320x240 xc:'#e01010' -quality 95 "$work/red.jpg"
convert -size 320x240 xc:'#1010e0' -quality 95 "$work/blue.jpg"
pack_bind --output "$work/show.scr" "$work/red.jpg" "$work/blue.jpg" >/dev/null
cp "$work/show.scr" "$work/bound.scr"
pack() { "$bin/ssaver-pack" "$@"; }
saver=$bin/ssaver
[[ -n ${win_bin:-} ]] && saver=$win_bin/ssaver.scr

# Round trip: printed, kept by the entries, dropped by --reset.
[[ $(pack settings "$work/show.scr" | head -1) == "duration: 1 (default)" ]] ||
  fail "a show without settings: $(pack settings "$work/show.scr")"
out=$(pack settings "$work/show.scr" --duration 2.5 --fade=1 --placement fill --shuffle) ||
  fail "settings refused: $out"
grep -qx "duration: 2.5" <<<"$out" && grep -qx "fade: 1" <<<"$out" &&
  grep -qx "placement: fill" <<<"$out" && grep -qx "shuffle: on" <<<"$out" &&
  grep -qx "caption: none (default)" <<<"$out" || fail "settings printed: $out"
[[ $(pack settings "$work/show.scr") == "$out" ]] || fail "settings not carried"
[[ $(pack list "$work/show.scr") == $'red.jpg\nblue.jpg' ]] || fail "entries changed"
pack extract "$work/show.scr" blue.jpg --output "$work/blue-out.jpg"
cmp -s "$work/blue.jpg" "$work/blue-out.jpg" || fail "an entry's bytes changed"
cp "$work/red.jpg" "$work/more.jpg"
pack add "$work/show.scr" "$work/more.jpg"
[[ $(pack settings "$work/show.scr") == "$out" ]] || fail "add dropped the settings"
pack remove "$work/show.scr" more.jpg
[[ $(pack settings "$work/show.scr") == "$out" ]] || fail "remove dropped the settings"

# Refusals name the option and what it allows; the show stays as it was.
cp "$work/show.scr" "$work/before.scr"
for refused in "--fade 7 --duration 2" "--placement wide" "--duration 0" "--caption Name"; do
  # shellcheck disable=SC2086
  if pack settings "$work/show.scr" $refused 2>"$work/refused.err"; then
    fail "settings $refused accepted"
  fi
  grep -q "^ssaver-pack: --${refused:2:4}" "$work/refused.err" ||
    fail "settings $refused: $(cat "$work/refused.err")"
done
cmp -s "$work/show.scr" "$work/before.scr" || fail "a refused change touched the show"
pack settings "$work/show.scr" --reset >/dev/null
cmp -s "$work/show.scr" "$work/bound.scr" || fail "--reset did not give back the bound bytes"

# The show itself refuses bad values, in a box standing alone and on
# standard error, and ends with status 1 once the box is closed.
run_app bad "$saver" --duration 0 /s
wait_until 20 window_shown ssaver || fail "no box for --duration 0: $(cat "$work/bad.err")"
dismiss_box ssaver 20 || fail "the box for --duration 0 stayed"
wait_app "$app_pid" 20
((app_exit == 1)) || fail "ssaver --duration 0 ended with $app_exit"
grep -q "^ssaver: --duration must be from 0.5 to 3600 seconds" "$work/bad.err" ||
  fail "ssaver --duration 0: $(cat "$work/bad.err")"
version=$("${launch[@]}" "$saver" --version | tr -d '\r')
[[ $version == "ssaver 1.0" ]] || fail "--version: $version"

# Centre colour of the screen: red, blue, black or between.
centre_state() {
  screenshot "$work/now.rgb"
  local -a p
  read -r -a p <<<"$(pixel "$work/now.rgb" $((screen_w / 2)) $((screen_h / 2)))"
  if ((p[0] > 150 && p[2] < 60)); then echo red
  elif ((p[2] > 150 && p[0] < 60)); then echo blue
  elif ((p[0] < 20 && p[2] < 20)); then echo black
  else echo between
  fi
}

# The show's own settings (duration 6, fade 3: long enough for screenshots
# on a busy machine to catch the fade) with the command line's placement
# natural winning over the show's fill.
pack settings "$work/show.scr" --duration 6 --fade 3 --placement fill >/dev/null
run_app fade "$work/show.scr" --placement natural
seen=" "
deadline=$((SECONDS + 60))
while ((SECONDS < deadline)); do
  alive "$app_pid" || fail "the show ended by itself: $(cat "$work/fade.err")"
  state=$(centre_state)
  [[ $seen == *" $state "* ]] || seen+="$state "
  [[ $seen == *" between "* && $seen == *" blue "* ]] && break
done
[[ $seen == *" between "* ]] || fail "no frame between red and blue (seen:$seen)"
[[ $seen == *" blue "* ]] || fail "the picture never changed (seen:$seen)"
# Natural size: the 320x240 picture leaves black at the screen's corner.
[[ $(pixel "$work/now.rgb" 5 5) == "0 0 0" ]] || fail "natural placement did not win"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true

# Fill as the show carries it: no black anywhere.
pack settings "$work/show.scr" --reset --placement fill >/dev/null
run_app fill "$work/show.scr"
picture_shown() { [[ $(centre_state) == red ]]; }
wait_until 30 picture_shown || fail "fill showed no picture"
cp "$work/now.rgb" "$work/fill.rgb"
for at in "0 0" "$((screen_w - 1)) $((screen_h - 1))" "$((screen_w / 2)) 0"; do
  # shellcheck disable=SC2086
  [[ $(pixel "$work/fill.rgb" $at) != "0 0 0" ]] || fail "fill left black at $at"
done
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true

# A caption: the entry's name in light letters at the bottom left, over the
# black that natural placement leaves there.
pack settings "$work/show.scr" --reset --caption name >/dev/null
run_app caption "$work/show.scr"
wait_until 30 picture_shown || fail "the captioned show showed no picture"
light_at_bottom_left() {
  screenshot "$work/now.rgb"
  local light
  light=$(convert -size "${screen_w}x${screen_h}" -depth 8 "rgb:$work/now.rgb" \
    -crop "300x80+0+$((screen_h - 80))" +repage -colorspace gray -threshold 70% \
    -format '%[fx:round(mean*w*h)]' info:)
  ((light > 30))
}
wait_until 10 light_at_bottom_left || fail "no caption at the bottom left: $(cat "$work/caption.err")"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
echo "settings: ok"
