#!/usr/bin/env bash
# Under Wine: "/p HWND" and "/p:HWND" put the slideshow into a child window of
# the given window, sized to it and following its size, and end when that
# window is destroyed. Wine shows no drawing of another process's child, so
# this checks the structure; the drawing is checked in-process by the
# toolkit's tests.
source "$(dirname "$0")/../e2e/lib.sh"
start_display

convert -size 80x60 xc:'#30c030' -quality 90 "$work/picture.jpg"
pack_bind --output "$work/slides.scr" "$work/picture.jpg" >/dev/null

# The host's lines, without the "\r" of a Windows console program's text mode.
host_says() { tr -d '\r' <"$work/$2.out" | grep -q "$1"; }

round=0
for form in "/p N" "/p:N"; do
  name=preview-$((++round))
  rm -f "$work/stop"
  "${launch[@]}" "$SSAVER_PREVIEW_HOST" "Z:$work/stop" resize >"$work/$name.out" 2>"$work/$name.host.err" &
  host_pid=$!
  started+=("$host_pid")
  wait_until 30 host_says '^parent ' "$name" || fail "$form: the host showed no window"
  parent=$(tr -d '\r' <"$work/$name.out" | awk '$1 == "parent" { print $2 }')
  read -r -a args <<<"${form//N/$parent}"
  run_app "$name" "$work/slides.scr" "${args[@]}"
  wait_until 30 host_says '^child ' "$name" || fail "$form: no child in the host: $(cat "$work/$name.err")"
  # The host grows to 300x200 once it sees the child; the child follows.
  wait_until 10 host_says '^child .* 300x200$' "$name" ||
    fail "$form: the child did not follow the host's size: $(tr '\n' ' ' <"$work/$name.out")"
  xwininfo -root -children | grep -q "\"MainForm\"" && fail "$form: a window of its own was shown"
  alive "$app_pid" || fail "$form: ssaver ended while its host was there"
  touch "$work/stop"
  wait_until 10 host_says '^destroyed' "$name" || fail "$form: the host did not close"
  wait_app "$app_pid" 10
  [[ $app_exit == 0 ]] || fail "$form: ended with status $app_exit: $(cat "$work/$name.err")"
  wait "$host_pid" || true
done
echo "wine preview: /p HWND and /p:HWND show a child of the host and end with it"
