#!/usr/bin/env bash
# No picture can hold the show: while a progressive JPEG that costs libjpeg
# seconds (within every limit on pictures) is being prepared, past the tick
# where it is due, the first picture stays on screen and a key press ends
# ssaver at once with status 0.
source "$(dirname "$0")/lib.sh"
start_display

tests_bin=${SSAVER_TEST_BIN_DIR:?SSAVER_TEST_BIN_DIR must name the folder of the test helpers}
convert -size 320x240 gradient:'#c01010'-'#ff6060' -quality 90 "$work/first.jpg"
# 2^27 grey pixels whose 490 scans make libjpeg visit every coefficient.
"$tests_bin/ssaver-test-slow-jpeg" 16384 8192 490 >"$work/slow.jpg"
pack_bind --output "$work/slides.scr" "$work/first.jpg" "$work/slow.jpg" >/dev/null

# The processor time the process has used, in clock ticks.
cpu_ticks() {
  local -a stat
  read -r -a stat <<<"$(sed 's/.*) //' "/proc/$1/stat")"
  echo $((stat[11] + stat[12]))
}
busy_for() { (($(cpu_ticks "$1") >= $2)); }

red_on_screen() {
  screenshot "$work/shot.rgb"
  local -a p
  read -r -a p <<<"$(od -An -tu1 -v -j $(((screen_h / 2 * screen_w + screen_w / 2) * 3)) -N 3 \
    "$work/shot.rgb")"
  ((p[0] > p[1] + 60 && p[0] > p[2] + 60))
}

xdotool mousemove 400 300
run_app show "$work/slides.scr"
wait_until 20 window_shown MainForm || fail "the window did not appear"
xdotool mousemove 401 300
wait_until 20 red_on_screen || fail "the first picture did not appear"
# Preparing the slow picture started when the first was painted; once it has
# had a second and a half of processor time the tick where it is due (one
# second after the first) has passed.
hz=$(getconf CLK_TCK)
wait_until 60 busy_for "$app_pid" $((hz * 3 / 2)) || fail "the slow picture was never prepared"
alive "$app_pid" || fail "ended before any input: $(cat "$work/show.err")"
red_on_screen || fail "the first picture left the screen before the slow one was ready"
xdotool key space
wait_app "$app_pid" 5
[[ $app_exit == 0 ]] || fail "ended with status $app_exit: $(cat "$work/show.err")"
[[ ! -s $work/show.err ]] || fail "reported: $(cat "$work/show.err")"
echo "slow picture ($wm): the show answered a key at once while preparing it"
