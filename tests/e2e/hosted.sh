#!/usr/bin/env bash
# ssaver in a window that a host made: named by XSCREENSAVER_WINDOW (hex or
# decimal) or by --window-id (which wins), whatever else the command line
# says. The picture sits centred in that window only, scaled down to fit, no window of ssaver's
# own appears, input does not end it, it follows resizes, ends at once on
# SIGTERM and quietly when the window is destroyed; failures are lines on
# standard error, never boxes.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/hosts.sh"
start_display

solid_jpeg "$work/red.jpg" 200x100 '#e01010'
"$bin/ssaver-pack" bind --output "$work/show.scr" "$work/red.jpg" >/dev/null

# --- The daemon's form: hex in the variable, --root. ---
host_window 400x300+100+100
big_id=$host_id big_pid=$host_pid
xwd -root -silent -out "$work/before.xwd"
windows_before=$(top_level_windows)
XSCREENSAVER_WINDOW=$(printf '0x%x' "$big_id") run_app hex "$work/show.scr" --root
wait_box 15 100 100 400 300 "200 100 100 100" "hex id, --root"
[[ $(colour_at 101 101) == "0 0 0" ]] || fail "the window is not black around the picture"
[[ $(top_level_windows) == "$windows_before" ]] || fail "ssaver opened a window of its own"
# Nothing outside the host's window changed.
outside() { convert "xwd:$1" -fill black -draw 'rectangle 100,100 499,399' -depth 8 "rgb:$2"; }
xwd -root -silent -out "$work/after.xwd"
outside "$work/before.xwd" "$work/before.rgb"
outside "$work/after.xwd" "$work/after.rgb"
cmp -s "$work/before.rgb" "$work/after.rgb" || fail "the screen outside the host's window changed"

# Input belongs to the host: keys, clicks and motion over the window leave
# the show running (a second is what a key or click took to end it before).
xdotool mousemove 300 250 sleep 0.1 mousemove 350 300 click 1 key a key Escape mousemove 120 120
sleep 1
alive "$app_pid" || fail "input ended the show: $(cat "$work/hex.err")"

# The host resizes its window: the picture is centred again within 2 s.
xdotool windowsize "$big_id" 600 500
wait_box 2 100 100 600 500 "200 100 200 200" "after a resize"

# SIGTERM ends it within 1 s, with the signal's status and nothing said.
kill -TERM "$app_pid"
wait_app "$app_pid" 1
((app_exit == 143 || app_exit == 0)) || fail "SIGTERM ended the show with status $app_exit"
[[ ! -s $work/hex.err ]] || fail "the show said: $(cat "$work/hex.err")"

# --- Pictures larger than the window are scaled down to fit, aspect kept,
# with a filter: 1-pixel black and white stripes become an even grey, where
# picking pixels would give black or white. ---
convert -size 1600x800 xc:'#e01010' \( -size 800x400 pattern:vertical2 \) -gravity center \
  -composite -quality 95 "$work/large.jpg"
"$bin/ssaver-pack" bind --output "$work/large.scr" "$work/large.jpg" >/dev/null
XSCREENSAVER_WINDOW=$big_id run_app large "$work/large.scr" -root
wait_box 15 100 100 600 500 "600 300 0 100" "a large picture in the window"
stripes=$(xwd -root -silent | convert xwd:- -crop 280x130+260+285 +repage -colorspace gray \
  -format '%[fx:mean] %[fx:standard_deviation]' info:)
read -r mean deviation <<<"$stripes"
awk -v m="$mean" -v d="$deviation" 'BEGIN { exit !(m > 0.3 && m < 0.7 && d < 0.1) }' ||
  fail "the fitted stripes are not an even grey (mean, deviation: $stripes)"
kill -TERM "$app_pid"
wait_app "$app_pid" 1

# --- A host window far larger than the screen (32767 x 32767): only its
# visible part is drawn and held, with the picture centred in it; the whole
# window would take gigabytes. ---
host_window 32767x32767+0+0
huge_pid=$host_pid
XSCREENSAVER_WINDOW=$host_id run_app huge "$work/show.scr" -root
wait_box 15 0 0 "$screen_w" "$screen_h" "200 100 $(((screen_w - 200) / 2)) $(((screen_h - 100) / 2))" \
  "a window larger than the screen"
peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$app_pid/status")
((peak < 300000)) || fail "the show holds ${peak} kB for a huge host window"
kill -TERM "$app_pid"
wait_app "$app_pid" 1
kill -KILL "$huge_pid"

# --- The lock screen's form: decimal in the variable, -root. The host
# destroys its window: the show ends quietly with status 0. ---
XSCREENSAVER_WINDOW=$big_id run_app decimal "$work/show.scr" -root
wait_box 15 100 100 600 500 "200 100 200 200" "decimal id, -root"
kill -KILL "$big_pid"
wait_app "$app_pid" 5
((app_exit == 0)) || fail "the show ended with status $app_exit when its window went"
[[ ! -s $work/decimal.err ]] || fail "the show said: $(cat "$work/decimal.err")"

# --- The settings preview: --root --window-id 0xID on a small window; the
# variable names another window, and the command line wins. ---
host_window 280x160+600+500
small_id=$host_id
host_window 300x200+50+50
other_id=$host_id
XSCREENSAVER_WINDOW=$other_id run_app preview "$work/show.scr" --root --window-id "$(printf '0x%x' "$small_id")"
wait_box 15 600 500 280 160 "200 100 40 30" "preview window"
[[ $(box_of 50 50 300 200) == none ]] || fail "the window named by the variable was drawn in too"
kill -TERM "$app_pid"
wait_app "$app_pid" 1
XSCREENSAVER_WINDOW=$small_id run_app preview-large "$work/large.scr" --root --window-id "$small_id"
wait_box 15 600 500 280 160 "280 140 0 10" "a large picture in the preview window"
kill -TERM "$app_pid"
wait_app "$app_pid" 1

# --- Failures: a line on standard error, no box, the show goes on. ---
cp "$bin/ssaver" "$work/EMPTY.SCR"
XSCREENSAVER_WINDOW=$small_id run_app empty "$work/EMPTY.SCR" -root
wait_until 10 grep -q . "$work/empty.err" || fail "a show without pictures said nothing"
[[ $(cat "$work/empty.err") == "Empty: Invalid signature in EXE file, cannot extract files from it!" ]] ||
  fail "a show without pictures said: $(cat "$work/empty.err")"
sleep 1
alive "$app_pid" || fail "a failed start ended the hosted show"
windows_named Empty | grep -q . && fail "a box was opened over the host's window"
kill -TERM "$app_pid"
wait_app "$app_pid" 1

# A window id that names no window: one line and status 1, no window of ours.
XSCREENSAVER_WINDOW=0x7ffffe run_app nowindow "$work/show.scr" -root
wait_app "$app_pid" 10
((app_exit == 1)) || fail "a missing host window gave status $app_exit"
grep -q "^show: Cannot show in the host's window 0x7ffffe: there is no such window" "$work/nowindow.err" ||
  fail "a missing host window said: $(cat "$work/nowindow.err")"
XSCREENSAVER_WINDOW=window run_app badid "$work/show.scr"
wait_app "$app_pid" 10
((app_exit == 1)) || fail "a malformed window id gave status $app_exit"
[[ $(cat "$work/badid.err") == 'show: XSCREENSAVER_WINDOW is not a window id: "window"' ]] ||
  fail "a malformed window id said: $(cat "$work/badid.err")"
echo "hosted: all passed"
