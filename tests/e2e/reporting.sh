#!/usr/bin/env bash
# Failures are reported in an error box titled from the executable's name and
# on standard error; one box at a time, ticks coalesced while it is open; a
# termination signal ends ssaver while a box is open.
source "$(dirname "$0")/lib.sh"

# Without any display: one line on standard error and status 1, at once.
env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$bin/ssaver" /c >/dev/null 2>"$work/nodisplay.err" &&
  fail "ssaver without a display did not fail"
grep -q '^ssaver: Cannot open the display' "$work/nodisplay.err" ||
  fail "ssaver without a display said: $(cat "$work/nodisplay.err")"

start_display

no_box_for() {
  # Watches for SECONDS that no window of this title appears.
  local title=$1 limit=$2
  ! wait_until "$limit" window_shown "$title"
}

lines_of() { wc -l <"$1" | tr -d ' '; }

# An executable without archive, named so that the title rule shows.
cp "$bin/ssaver" "$work/SLIDES.SCR"
signature="Invalid signature in EXE file, cannot extract files from it!"

# Started as a screen saver: one box, then the black window; the timer never runs.
run_app noarchive "$work/SLIDES.SCR" /s
wait_until 20 window_shown Slides || fail "no box titled Slides: $(cat "$work/noarchive.err")"
window_shown MainForm && fail "the window was shown before the box was dismissed"
[[ $(cat "$work/noarchive.err") == "Slides: $signature" ]] ||
  fail "standard error says: $(cat "$work/noarchive.err")"
dismiss_box Slides 20 || fail "the box stayed"
wait_until 20 window_shown MainForm || fail "no window after the box"
sleep 0.5
screenshot "$work/noarchive.rgb"
all_black "$work/noarchive.rgb" || fail "the window after a failed start is not black"
no_box_for Slides 2 || fail "a second box came after a failed start"
[[ $(lines_of "$work/noarchive.err") == 1 ]] || fail "more reports: $(cat "$work/noarchive.err")"
xdotool key space
wait_app "$app_pid" 10
[[ $app_exit == 0 ]] || fail "the failed start ended with status $app_exit"

# /c: the black window and no box.
run_app configure "$work/SLIDES.SCR" /c
wait_until 20 window_shown MainForm || fail "/c showed no window"
no_box_for Slides 2 || fail "/c showed a box"
screenshot "$work/configure.rgb"
all_black "$work/configure.rgb" || fail "/c did not show a black window"
xdotool click 3
wait_app "$app_pid" 10
[[ $app_exit == 0 && ! -s $work/configure.err ]] || fail "/c: status $app_exit, $(cat "$work/configure.err")"

# An archive of no entries: no report, and nothing ever shows.
cp "$bin/ssaver" "$work/empty.scr"
printf 'PL\005\006\000\000\000\000\000\000\000\000\000\000\016\000\000\000PL\010\007' >>"$work/empty.scr"
run_app empty "$work/empty.scr"
wait_until 20 window_shown MainForm || fail "an empty archive showed no window"
sleep 2
screenshot "$work/empty.rgb"
all_black "$work/empty.rgb" || fail "an empty archive showed something"
[[ ! -s $work/empty.err ]] || fail "an empty archive reported: $(cat "$work/empty.err")"
xdotool key a
wait_app "$app_pid" 10
[[ $app_exit == 0 ]] || fail "the empty slideshow ended with status $app_exit"

# SIGTERM while the box is open ends the process and takes the box along.
run_app terminated "$work/SLIDES.SCR"
wait_until 20 window_shown Slides || fail "no box to terminate"
kill -TERM "$app_pid"
wait_app "$app_pid" 10
[[ $app_exit == 143 ]] || fail "SIGTERM with a box open gave status $app_exit"
wait_until 10 bash -c "! xwininfo -root -tree | grep -q '\"Slides\":'" || fail "the box outlived ssaver"

# An entry that always fails: a box per tick, but ticks that fall due while
# a box is open come as one; SIGINT then ends it with its box open. The
# binder refuses what is not a JPEG, so the entry is spoiled once bound: its
# stored bytes (plain) begin 9 bytes after the executable part.
convert -size 16x16 xc:gray "$work/broken.jpg"
"$bin/ssaver-pack" bind --output "$work/Broken.Show.scr" "$work/broken.jpg" >/dev/null
printf 'XX' | dd of="$work/Broken.Show.scr" bs=1 seek=$(($(stat -c %s "$bin/ssaver") + 9)) \
  conv=notrunc status=none
run_app failing "$work/Broken.Show.scr"
wait_until 20 window_shown Broken || fail "no box for a failing tick"
report=$(head -n1 "$work/failing.err")
# The line names the picture; the box keeps the message alone.
[[ $report =~ ^Broken:\ broken\.jpg:\ JPEG\ error\ \#[0-9]+\.$ ]] || fail "the failing tick reported: $report"
sleep 3
[[ $(lines_of "$work/failing.err") == 1 ]] || fail "ticks queued up behind the box: $(cat "$work/failing.err")"
window_shown MainForm || fail "no window behind the box"
press_return_in "$(windows_named Broken | head -n1)"
wait_until 10 bash -c "[[ \$(wc -l <'$work/failing.err') -ge 2 ]]" || fail "no box after the next tick"
wait_until 10 window_shown Broken || fail "the second report showed no box"
sleep 2
[[ $(lines_of "$work/failing.err") == 2 ]] || fail "more than one box at a time: $(cat "$work/failing.err")"
[[ $(sort -u "$work/failing.err" | wc -l) == 1 ]] || fail "the reports differ: $(cat "$work/failing.err")"
kill -INT "$app_pid"
wait_app "$app_pid" 10
[[ $app_exit == 130 ]] || fail "SIGINT with a box open gave status $app_exit"
wait_until 10 bash -c "! xwininfo -root -tree | grep -q '\"Broken\":'" || fail "the box outlived ssaver"
echo "reporting ($wm): boxes titled by the file name, one at a time, signals end ssaver with a box open"
