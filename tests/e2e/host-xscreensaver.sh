#!/usr/bin/env bash
# ssaver under the real XScreenSaver daemon, run as an unprivileged user (it
# refuses root): `ssaver-pack install-saver`, run while the daemon runs with
# other programs listed before the show (one disabled), adds and selects the
# show, and `xscreensaver-command -activate` shows its picture centred on the
# screen three times in a row, `-deactivate` ending the show each time; a key
# unblanks too; with the screen split in two monitors each half shows its own
# picture, scaled down to fit and centred. The show lies in a folder whose
# name holds a blank and a colon, which the daemon would otherwise split or
# read as a visual's name.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/hosts.sh"
command -v xscreensaver >/dev/null || fail "xscreensaver is not installed (scripts/install-deps)"

# Programs that draw nothing come first: the daemon runs one of them when
# the show's number is wrong.
xscreensaver_home <<'PROGRAMS'
				/bin/sleep 601
  -		GL:	/bin/sleep 602
		"Other"	/bin/sleep 603
PROGRAMS
shows="$home/my shows:2026"
mkdir -p "$shows"
# Smaller than the screen (shown at its own size), larger than half of it.
solid_jpeg "$work/red.jpg" 800x400 '#e01010'
"$bin/ssaver-pack" bind --output "$shows/show.scr" "$work/red.jpg" >/dev/null

start_display
# shows_running: the show's processes, one pid per line.
shows_running() { pgrep -f "^$shows/show.scr --root" || true; }
# unblank_until_gone: presses a key until no show runs. A key pressed in the
# first moments after the daemon blanks can go unseen by it (its log shows no
# key at all), as a user who pressed again would find.
unblank_until_gone() {
  wait_until 15 bash -c "xdotool key shift; [[ -z \$(pgrep -f '^$shows/show.scr --root') ]]"
}

start_xscreensaver

# Registered while the daemon runs: the show is the fourth entry, number 3.
user "$bin/ssaver-pack" install-saver "$shows/show.scr" >"$work/install.out" || fail "install-saver failed"
grep -qF "default: '$shows/show.scr' --root" "$home/.xscreensaver" || fail "install-saver wrote: $(cat "$home/.xscreensaver")"
grep -qx 'mode:		one' "$home/.xscreensaver" && grep -qx 'selected:	3' "$home/.xscreensaver" ||
  fail "install-saver did not select the show: $(cat "$home/.xscreensaver")"
[[ $(head -n1 "$work/install.out") == "Added $shows/show.scr to the programs of $home/.xscreensaver and selected it (mode: one, selected: 3); the previous file is $home/.xscreensaver.bak" ]] ||
  fail "install-saver said: $(cat "$work/install.out")"
grep -q '^The running daemon (XScreenSaver 6' "$work/install.out" || fail "install-saver did not see the daemon: $(cat "$work/install.out")"
user "$bin/ssaver-pack" install-saver "$shows/show.scr" | grep -q "already" || fail "install-saver added the show twice"

for round in 1 2 3; do
  xscreensaver-command -activate >/dev/null
  wait_box 20 0 0 "$screen_w" "$screen_h" "800 400 112 184" "XScreenSaver, activation $round"
  [[ -n $(shows_running) ]] || fail "no show process while the picture is shown (activation $round)"
  xscreensaver-command -deactivate >/dev/null
  wait_until 15 bash -c "[[ -z \$(pgrep -f '^$shows/show.scr --root') ]]" ||
    fail "the show still runs after -deactivate (activation $round)"
done

xscreensaver-command -select 4 >/dev/null
wait_box 20 0 0 "$screen_w" "$screen_h" "800 400 112 184" "XScreenSaver, -select 4"
unblank_until_gone || fail "the show still runs after the key unblanked"

# Two monitors, the screen's halves: one process and one picture in each.
# The left half takes over the screen's output, so the monitor of the whole
# screen goes; each blanking reads the monitors afresh.
output=$(xrandr | awk '/ connected/ { print $1; exit }')
xrandr --setmonitor ssaver-left 512/135x768/203+0+0 "$output" >/dev/null
xrandr --setmonitor ssaver-right 512/135x768/203+512+0 none >/dev/null
xscreensaver-command -select 4 >/dev/null
wait_box 20 0 0 512 768 "512 256 0 256" "XScreenSaver, left monitor"
wait_box 5 512 0 512 768 "512 256 0 256" "XScreenSaver, right monitor"
(($(shows_running | wc -l) == 2)) || fail "not one show per monitor: $(shows_running | xargs)"
unblank_until_gone || fail "the shows still run after the key unblanked"
echo "host-xscreensaver: all passed"
