#!/usr/bin/env bash
# A key press, a click, and a mouse move of 6 pixels each end ssaver with
# status 0; moves of at most 5 pixels per event do not.
source "$(dirname "$0")/lib.sh"
start_display

convert -size 200x150 gradient:'#203040'-'#a0b0c0' -quality 90 "$work/picture.jpg"
pack_bind --output "$work/slides.scr" "$work/picture.jpg" >/dev/null

# start_saver NAME: a fresh slideshow with the pointer resting at (400, 300).
start_saver() {
  xdotool mousemove 400 300
  run_app "$1" "$work/slides.scr"
  wait_until 20 window_shown MainForm || fail "$1: the window did not appear"
  # The window mapped under the resting pointer; one small move makes sure a
  # position is recorded, whatever the enter event gave.
  xdotool mousemove 401 300
  sleep 0.3
  alive "$app_pid" || fail "$1: ended before any input"
}

expect_ends_with_0() {
  wait_app "$app_pid" 10
  [[ $app_exit == 0 ]] || fail "$1: ended with status $app_exit: $(cat "$work/$1.err")"
}

start_saver key
xdotool key space
expect_ends_with_0 key

start_saver click
xdotool click 1
expect_ends_with_0 click

start_saver move6
xdotool mousemove 407 300
expect_ends_with_0 move6

# A slow drag: 5 pixels per event on both axes, far across the screen.
# Windows merges the moves that wait in a queue into one, so under Wine the
# moves are paced (SSAVER_E2E_MOVE_PAUSE seconds between them).
pause=()
if [[ -n ${SSAVER_E2E_MOVE_PAUSE:-} ]]; then pause=(sleep "$SSAVER_E2E_MOVE_PAUSE"); fi
start_saver drag
moves=()
for i in $(seq 1 40); do moves+=(mousemove $((401 + 5 * i)) $((300 + 5 * i)) "${pause[@]}"); done
xdotool "${moves[@]}"
moves=()
for i in $(seq 1 20); do moves+=(mousemove $((601 - 5 * i)) 500 "${pause[@]}"); done
xdotool "${moves[@]}"
sleep 1.5
alive "$app_pid" || fail "drag: moves of 5 pixels per event closed the window"
xdotool key Escape
expect_ends_with_0 drag
echo "input ($wm): key, click and a 6-pixel move end ssaver; a 5-pixel drag does not"
