#!/usr/bin/env bash
# ssaver as xsecurelock's saver: the picture centred on the locked screen,
# and SIGTERM to xsecurelock ends the show.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/hosts.sh"
command -v xsecurelock >/dev/null || fail "xsecurelock is not installed (scripts/install-deps)"

solid_jpeg "$work/red.jpg" 200x100 '#e01010'
"$bin/ssaver-pack" bind --output "$work/show.scr" "$work/red.jpg" >/dev/null
start_display
shows_running() { pgrep -f "^$work/show.scr" || true; }

XSECURELOCK_SAVER="$work/show.scr" xsecurelock >"$work/xsecurelock.log" 2>&1 &
lock_pid=$!
started+=("$lock_pid")
wait_box 20 0 0 "$screen_w" "$screen_h" "200 100 412 334" "xsecurelock"
[[ -n $(shows_running) ]] || fail "no show process while the picture is shown"

kill -TERM "$lock_pid"
wait_app "$lock_pid" 10
wait_until 5 bash -c "[[ -z \$(pgrep -f '^$work/show.scr') ]]" || fail "the show outlived xsecurelock"
echo "host-xsecurelock: all passed"
