#!/usr/bin/env bash
# A cross-fade writes only the part of the window where its two frames
# differ, and sends only that part to the X server: all of it must still
# change, the rest stay as it was, and a part of the window uncovered during
# a fade must be shown again at once. Natural placement: a red picture of
# 400x300 fades into a blue one of 200x150, so the fade covers the red one's
# place, and the screen's corners stay black.
source "$(dirname "$0")/lib.sh"
test_bin=${SSAVER_TEST_BIN_DIR:?SSAVER_TEST_BIN_DIR must name the folder of the test helpers}
start_display

convert -size 400x300 xc:'#e01010' -quality 95 "$work/a-red.jpg"
convert -size 200x150 xc:'#1010e0' -quality 95 "$work/b-blue.jpg"
pack_bind --output "$work/show.scr" "$work/a-red.jpg" "$work/b-blue.jpg" >/dev/null
# A long fade, so that a busy machine's screenshots still catch it.
"$bin/ssaver-pack" settings "$work/show.scr" --duration 8 --fade 4 --placement natural >/dev/null

cx=$((screen_w / 2))
cy=$((screen_h / 2))
# state R G B: red, blue (each as the picture has it), black, grey (the
# covering window) or between.
state() {
  if (($1 > 200 && $3 < 60)); then echo red
  elif (($3 > 200 && $1 < 60)); then echo blue
  elif (($1 < 8 && $2 < 8 && $3 < 8)); then echo black
  elif (($1 == $2 && $2 == $3)); then echo grey
  else echo between
  fi
}
# look: a screenshot's states at the centre (both pictures), on the red
# picture beside the blue one, and at the covered corner; mid is whether the
# centre is about halfway from red to blue.
look() {
  screenshot "$work/now.rgb"
  local -a p
  read -r -a p <<<"$(pixel "$work/now.rgb" "$cx" "$cy")"
  centre=$(state "${p[@]}")
  mid=$((p[0] > 60 && p[0] < 170 && p[2] > 60 && p[2] < 170))
  # shellcheck disable=SC2046 # three numbers
  beside=$(state $(pixel "$work/now.rgb" $((cx - 150)) "$cy"))
  # shellcheck disable=SC2046
  corner=$(state $(pixel "$work/now.rgb" 10 10))
}

run_app fade "$work/show.scr"
red_shown() { look && [[ $centre == red && $beside == red ]]; }
wait_until 30 red_shown || fail "the red picture was not shown: $(cat "$work/fade.err")"

# A window over the top-left corner, which neither picture reaches.
"$test_bin/ssaver-test-host-window" 100x100+0+0 >"$work/cover.id" &
cover=$!
started+=("$cover")
covered() { look && [[ $corner == grey ]]; }
wait_until 10 covered || fail "the covering window was not shown"

# During the fade the red picture's place beside the blue one fades too.
fading() { look && ((mid)); }
wait_until 30 fading || fail "no frame between red and blue: $(cat "$work/fade.err")"
[[ $beside == between ]] || fail "beside the blue picture the red one did not fade ($beside)"

# Uncovered mid-fade: the corner is black again while the fade still runs.
kill "$cover"
uncovered() { look && [[ $corner != grey ]]; }
wait_until 3 uncovered || fail "the uncovered corner was not painted again"
[[ $corner == black ]] || fail "the uncovered corner is $corner"
[[ $centre == between ]] || fail "the fade ended before the corner was painted again ($centre)"

# The fade ends on the blue picture alone: beside it black, as at the corners.
faded() { look && [[ $centre == blue && $beside == black ]]; }
wait_until 15 faded || fail "after the fade: centre $centre, beside $beside"
[[ $corner == black ]] || fail "after the fade the corner is $corner"
# shellcheck disable=SC2046
[[ $(state $(pixel "$work/now.rgb" $((screen_w - 10)) $((screen_h - 10)))) == black ]] ||
  fail "the bottom-right corner is not black"
alive "$app_pid" || fail "the show ended by itself: $(cat "$work/fade.err")"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
echo "fade: ok"
