#!/usr/bin/env bash
# The show's settings through XScreenSaver's own settings dialog: with
# dist/ssaver.xml among its display modes' descriptions, the dialog of a
# program run as `ssaver` shows the widgets, and what a user sets there
# (time per picture at the slider's end, a cross-fade, fill, shuffle) is
# written into ~/.xscreensaver as options the show takes: the daemon then
# runs the show with them and the picture fills the screen. Run as an
# unprivileged user (the daemon refuses root) under openbox, which places
# the dialogs on the screen.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/hosts.sh"
command -v xscreensaver-settings >/dev/null || fail "xscreensaver is not installed (scripts/install-deps)"

# The dialog reads descriptions only from the system's folder.
xml=$(dirname "$0")/../../dist/ssaver.xml
config=/usr/share/xscreensaver/config
if [[ -e $config/ssaver.xml ]]; then
  cmp -s "$xml" "$config/ssaver.xml" || { echo "skipped: $config/ssaver.xml is another description"; exit 77; }
elif [[ -w $config ]]; then
  cp "$xml" "$config/ssaver.xml"
  remove_at_exit+=("$config/ssaver.xml")
else
  echo "skipped: $config is not writable; run as root"
  exit 77
fi

xscreensaver_home <<'PROGRAMS'
				ssaver --root
PROGRAMS
# Smaller than the screen: only a fill leaves no black at the corners.
solid_jpeg "$work/red.jpg" 400x200 '#e01010'
"$bin/ssaver-pack" bind --output "$home/bin/ssaver" "$work/red.jpg" >/dev/null

# The dialogs' layout follows the screen's size: the places clicked below
# are those of this size.
screen_w=1280
screen_h=1024
wm=openbox
start_display
start_xscreensaver
user xscreensaver-settings >"$work/settings.log" 2>&1 &
started+=($!)

# Both the main window and the show's dialog carry this title; the dialog
# is the smaller one.
title="XScreenSaver: Ssaver Settings"
# titled_window wide|narrow: the id of the visible window of that title
# wider or narrower than 1000 pixels.
titled_window() {
  local id w
  for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
    w=$(xwininfo -id "$id" 2>/dev/null | awk '/Width:/ { print $2 }') || continue
    [[ -n $w ]] || continue
    if [[ $1 == wide ]]; then ((w > 1000)) || continue; else ((w <= 1000)) || continue; fi
    echo "$id"
    return
  done
  return 1
}
wait_until 30 titled_window wide >/dev/null || fail "no settings window: $(cat "$work/settings.log")"
# The "Settings..." button, below the preview on the right.
open_dialog() {
  local main
  main=$(titled_window wide) || return 1
  xdotool mousemove --window "$main" 981 630 click 1
  wait_until 3 titled_window narrow >/dev/null
}
wait_until 20 open_dialog || fail "the show's settings dialog did not open"
dialog=$(titled_window narrow)
# The widgets where the description places them: the time-per-picture
# slider to its end, the cross-fade three steps on, the shuffle box, the
# placement's fourth choice (the wheel steps through a list's choices).
xdotool mousemove --window "$dialog" 232 57 click 1 key End
xdotool mousemove --window "$dialog" 620 57 click 1 key Right Right Right
xdotool mousemove --window "$dialog" 482 91 click 1
xdotool mousemove --window "$dialog" 138 91 click --repeat 3 5
xdotool mousemove --window "$dialog" 807 404 click 1

# The show's entry in the programs: lines ending in "\" go on, "\n"
# ends an entry.
show_line() {
  awk '/^programs:/ { p = 1; next }
    p {
      line = $0; more = sub(/\\$/, "", line); end = sub(/\\n[ \t]*$/, "", line)
      entry = entry " " line
      if (end || !more) { gsub(/[ \t]+/, " ", entry); if (entry ~ /ssaver --root/) print entry; entry = "" }
      if (!more) p = 0
    }' "$home/.xscreensaver"
}
has_placement() { [[ $(show_line) == *"--placement fill"* ]]; }
wait_until 20 has_placement || fail "the dialog wrote: $(show_line) ($(grep -A3 '^programs' "$home/.xscreensaver"))"
line=$(show_line)
for want in "--duration 300" "--fade 3" "--shuffle"; do
  [[ " $line " == *" $want "* ]] || fail "the dialog wrote '$line', without $want"
done

# The daemon runs the show as written, and the show takes every option.
xscreensaver-command -activate >/dev/null
filled() {
  local -a c
  read -r -a c <<<"$(colour_at 2 2)"
  ((c[0] > 150 && c[1] < 60 && c[2] < 60))
}
wait_until 20 filled || fail "the activated show did not fill the screen (corner $(colour_at 2 2)): $(tail -n5 "$home/xscreensaver.log")"
running=$(pgrep -af "^ssaver --root" || pgrep -af "/ssaver --root" || true)
[[ $running == *"--placement fill"* && $running == *"--duration 300"* ]] ||
  fail "the show runs as: $running"
xscreensaver-command -deactivate >/dev/null
echo "host-xscreensaver-settings: ok"
