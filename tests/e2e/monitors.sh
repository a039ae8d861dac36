#!/usr/bin/env bash
# Standing alone on a screen split into two monitors of different sizes
# (xrandr --setmonitor, as RandR names the monitors of a real desk): one
# window covers both, each shows the picture centred within its own bounds;
# a monitor removed while the show runs is followed, one added does not end
# it; no
# process the show started remains after it; a move on the second monitor
# ends the show.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/hosts.sh"
screen_w=3200
screen_h=1080
start_display

output=$(xrandr | awk '/ connected/ { print $1; exit }')
xrandr --setmonitor ssaver-a 1920/508x1080/286+0+0 "$output" >/dev/null
xrandr --setmonitor ssaver-b 1280/338x1024/270+1920+0 none >/dev/null

# Smaller than both monitors, and one larger than the second in both sides.
solid_jpeg "$work/small.jpg" 801x601 '#e01010'
solid_jpeg "$work/large.jpg" 1601x1061 '#1010e0'
pack_bind --output "$work/slides.scr" "$work/small.jpg" >/dev/null
pack_bind --output "$work/large.scr" "$work/large.jpg" >/dev/null

# The large one: its middle fills the second monitor; the strip below that
# monitor stays black.
run_app large "$work/large.scr"
wait_box 20 0 0 1920 1080 "1601 1061 159 9" "first monitor, large picture"
wait_box 5 1920 0 1280 1080 "1280 1024 0 0" "second monitor, large picture"
kill "$app_pid"
wait_app "$app_pid" 10

# Every process the show starts carries this in its environment; no session
# bus is named, as where no desktop session runs.
tag="SSAVER_E2E_RUN=$work"
tagged() {
  grep -lsz --fixed-strings -x "$tag" /proc/[0-9]*/environ | cut -d/ -f3 | xargs
}
xdotool mousemove 400 300
"${launch[@]}" env -u DBUS_SESSION_BUS_ADDRESS "$tag" "$work/slides.scr" >"$work/show.out" 2>"$work/show.err" &
app_pid=$!
started+=("$app_pid")
wait_until 20 window_shown MainForm || fail "the window did not appear"
[[ $(xwininfo -id "$(windows_named MainForm | head -n1)" | awk '/geometry/ { print $2 }') == 3200x1080+0+0 ]] ||
  fail "the window does not cover both monitors: $(xwininfo -id "$(windows_named MainForm | head -n1)" | grep geometry)"

wait_box 20 0 0 1920 1080 "801 601 559 239" "first monitor, small picture"
wait_box 5 1920 0 1280 1080 "801 601 239 211" "second monitor, small picture"

# The second monitor goes (its part of the screen with it), then comes back.
xrandr --newmode ssaver-1920 100 1920 1930 1940 1950 1080 1081 1082 1083 >/dev/null
xrandr --addmode "$output" ssaver-1920
xrandr --delmonitor ssaver-b >/dev/null
xrandr --output "$output" --mode ssaver-1920 --fb 1920x1080
wait_box 10 0 0 1920 1080 "801 601 559 239" "one monitor left"
alive "$app_pid" || fail "the show ended when a monitor went: $(cat "$work/show.err")"
xrandr --setmonitor ssaver-b 1280/338x1024/270+1920+0 none >/dev/null
xrandr --output "$output" --mode 3200x1080 --fb 3200x1080
wait_box 10 0 0 1920 1080 "801 601 559 239" "the monitor back, on the first"
alive "$app_pid" || fail "the show ended when a monitor came: $(cat "$work/show.err")"

xdotool key space
wait_app "$app_pid" 10
[[ $app_exit == 0 ]] || fail "a key: ended with status $app_exit: $(cat "$work/show.err")"
wait_until 5 bash -c "[[ -z \$(grep -lsz --fixed-strings -x '$tag' /proc/[0-9]*/environ) ]]" ||
  fail "processes of the show remain: $(for p in $(tagged); do ps -o pid=,args= -p "$p"; done)"

# Input on the second monitor, where the pointer rests: a small move, then
# one of 6 pixels.
xdotool mousemove 2500 500
run_app second "$work/slides.scr"
wait_until 20 window_shown MainForm || fail "second monitor: the window did not appear"
xdotool mousemove 2501 500
sleep 0.3
alive "$app_pid" || fail "a small move on the second monitor ended the show"
xdotool mousemove 2507 500
wait_app "$app_pid" 10
[[ $app_exit == 0 ]] || fail "a move: ended with status $app_exit: $(cat "$work/second.err")"
echo "monitors ($wm): both covered, picture centred on each, a monitor's going and coming followed, a move on the second ends it, nothing left behind"
