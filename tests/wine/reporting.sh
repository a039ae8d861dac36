#!/usr/bin/env bash
# Under Wine: a show without archive reports in an error box titled from the
# executable's name (SLIDES.SCR gives Slides), and SIGTERM ends it within a
# second while the box is open, the box going with it.
source "$(dirname "$0")/../e2e/lib.sh"
start_display

cp "$win_bin/ssaver.scr" "$work/SLIDES.SCR"
signature="Invalid signature in EXE file, cannot extract files from it!"

run_app noarchive "$work/SLIDES.SCR" /s
wait_until 30 window_shown Slides || fail "no box titled Slides: $(cat "$work/noarchive.err")"
[[ $(tr -d '\r' <"$work/noarchive.err") == "Slides: $signature" ]] ||
  fail "standard error says: $(cat "$work/noarchive.err")"

sent=$(date +%s%N)
kill -TERM "$app_pid"
wait_app "$app_pid" 5
elapsed_ms=$((($(date +%s%N) - sent) / 1000000))
((elapsed_ms <= 1000)) || fail "SIGTERM took $elapsed_ms ms to end ssaver"
[[ $app_exit == 143 ]] || fail "SIGTERM with a box open gave status $app_exit"
wait_until 10 bash -c "! xwininfo -root -tree | grep -q '\"Slides\":'" || fail "the box outlived ssaver"
echo "wine reporting: the box is titled Slides, and SIGTERM ends ssaver in $elapsed_ms ms"
