#!/usr/bin/env bash
# ssaver under mate-screensaver through the entry `cmake --install` puts in
# place: activated, the picture is centred on the screen; deactivated, the
# show's process is gone. MATE runs only savers in its own folders, so the
# show goes there for the test (under a name no real install uses) and the
# entry is the installed one with that name; both are removed afterwards.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/hosts.sh"
command -v mate-screensaver >/dev/null || fail "mate-screensaver is not installed (scripts/install-deps)"
saver_dir=/usr/lib/mate-screensaver/mate-screensaver
if [[ ! -w $saver_dir ]]; then
  echo "SKIP: $saver_dir is not writable (MATE runs only savers there); run as root" >&2
  exit 77
fi

build=${SSAVER_BUILD_DIR:?SSAVER_BUILD_DIR must name the build tree}
cmake --install "$build" --prefix "$work/prefix" >/dev/null
entry="$work/prefix/share/applications/screensavers/ssaver.desktop"
grep -qx 'Exec=ssaver-show --root' "$entry" || fail "the installed entry runs: $(grep Exec "$entry")"

name="ssaver-show-e2e-$$"
solid_jpeg "$work/red.jpg" 200x100 '#e01010'
remove_at_exit+=("$saver_dir/$name")
"$bin/ssaver-pack" bind --output "$saver_dir/$name" "$work/red.jpg" >/dev/null
mkdir -p "$work/share/applications/screensavers"
sed "s/ssaver-show/$name/g" "$entry" >"$work/share/applications/screensavers/ssaver-e2e.desktop"
# MATE runs the saver by its name, found on a PATH that ends with its folders.
shows_running() { pgrep -f "^($saver_dir/)?$name --root" || true; }

start_display
cat >"$work/session.sh" <<SESSION
set -euo pipefail
export XDG_DATA_DIRS="$work/share:/usr/share" GSETTINGS_BACKEND=keyfile
gsettings set org.mate.screensaver mode single
gsettings set org.mate.screensaver themes "['screensavers-ssaver-e2e']"
gsettings set org.mate.screensaver lock-enabled false
gsettings set org.mate.screensaver idle-activation-enabled false
mate-screensaver --no-daemon >"$work/mate.log" 2>&1 &
echo \$! >"$work/mate.pid"
wait
SESSION
dbus-run-session -- bash "$work/session.sh" >"$work/session.log" 2>&1 &
started+=($!)
wait_until 20 grep -qs . "$work/mate.pid" || fail "the session did not start: $(cat "$work/session.log")"
started+=("$(cat "$work/mate.pid")")
# The command reaches the daemon over the session's bus.
bus=$(tr '\0' '\n' <"/proc/$(cat "$work/mate.pid")/environ" | sed -n 's/^DBUS_SESSION_BUS_ADDRESS=//p')
command() { DBUS_SESSION_BUS_ADDRESS=$bus mate-screensaver-command "$@" >/dev/null 2>&1; }
wait_until 20 command --query || fail "mate-screensaver does not answer: $(cat "$work/mate.log")"

command --activate
wait_box 20 0 0 "$screen_w" "$screen_h" "200 100 412 334" "MATE"
[[ -n $(shows_running) ]] || fail "no show process while the picture is shown"
command --deactivate
wait_until 10 bash -c "[[ -z \$(pgrep -f '^($saver_dir/)?$name --root') ]]" || fail "the show still runs after deactivation"
echo "host-mate: all passed"
