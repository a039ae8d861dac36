#!/usr/bin/env bash
# ssaver under mate-screensaver, put in place by `ssaver-pack install-saver
# --host mate --select` in a private session (its own D-Bus and the keyfile
# settings backend). Under a prefix of the test's own: the show and the entry
# `cmake --install` puts in place land in the prefix's tree and the session's
# settings choose the show. MATE runs savers only from its own folders, so
# the show runs there when the test may write them (as root) and no show is
# installed there already: then, with the prefix /usr, activated the picture
# is centred on the screen, deactivated the show's process is gone, and what
# install-saver put there is removed afterwards.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/hosts.sh"
command -v mate-screensaver >/dev/null || fail "mate-screensaver is not installed (scripts/install-deps)"

build=${SSAVER_BUILD_DIR:?SSAVER_BUILD_DIR must name the build tree}
cmake --install "$build" --prefix "$work/cmake-prefix" >/dev/null
installed="$work/cmake-prefix/share/applications/screensavers/ssaver.desktop"
grep -qx 'Exec=ssaver-show --root' "$installed" || fail "the installed entry runs: $(grep Exec "$installed")"

prefix="$work/prefix"
solid_jpeg "$work/red.jpg" 200x100 '#e01010'
"$bin/ssaver-pack" bind --output "$work/show.scr" "$work/red.jpg" >/dev/null

# MATE's own folders, when the test may use them without touching a show of
# the machine's.
system_savers=/usr/lib/mate-screensaver/mate-screensaver
system_entry=/usr/share/applications/screensavers/ssaver.desktop
live=yes
if [[ ! -w $system_savers || ! -w ${system_entry%/*} ]]; then
  live="no: $system_savers is not writable; run as root"
elif [[ -e $system_savers/ssaver-show ]]; then
  live="no: a show is installed as $system_savers/ssaver-show"
elif [[ -e $system_entry ]] && ! cmp -s "$system_entry" "$installed"; then
  live="no: $system_entry is another entry"
fi
if [[ $live == yes ]]; then
  remove_at_exit+=("$system_savers/ssaver-show")
  [[ -e $system_entry ]] || remove_at_exit+=("$system_entry")
fi

start_display
# install_for_mate NAME PREFIX: install-saver --host mate --select in the
# session, its output, status and the settings it left in $work/NAME.*.
cat >"$work/session.sh" <<SESSION
set -euo pipefail
export XDG_DATA_DIRS="$prefix/share:/usr/share" GSETTINGS_BACKEND=keyfile
install_for_mate() {
  gsettings set org.mate.screensaver mode random
  gsettings set org.mate.screensaver themes "[]"
  status=0
  "$bin/ssaver-pack" install-saver --host mate --prefix "\$2" --select "$work/show.scr" \
    >"$work/\$1.out" 2>"$work/\$1.err" || status=\$?
  echo \$status >"$work/\$1.status"
  echo "\$(gsettings get org.mate.screensaver mode) \$(gsettings get org.mate.screensaver themes)" \
    >"$work/\$1.settings"
}
gsettings set org.mate.screensaver lock-enabled false
gsettings set org.mate.screensaver idle-activation-enabled false
install_for_mate prefix "$prefix"
if [[ "$live" == yes ]]; then install_for_mate live /usr; fi
mate-screensaver --no-daemon >"$work/mate.log" 2>&1 &
echo \$! >"$work/mate.pid"
wait
SESSION
dbus-run-session -- bash "$work/session.sh" >"$work/session.log" 2>&1 &
started+=($!)
wait_until 20 grep -qs . "$work/mate.pid" || fail "the session did not start: $(cat "$work/session.log")"
started+=("$(cat "$work/mate.pid")")

# check_install NAME PREFIX: what install-saver put under PREFIX and said.
check_install() {
  local savers="$2/lib/mate-screensaver/mate-screensaver" entries="$2/share/applications/screensavers"
  [[ $(cat "$work/$1.status") == 0 ]] || fail "install-saver --host mate --prefix $2 failed: $(cat "$work/$1.err")"
  local entry_said="with the entry $entries/ssaver.desktop"
  if [[ $2 == /usr && ! " ${remove_at_exit[*]} " =~ " $system_entry " ]]; then
    entry_said="(its entry $entries/ssaver.desktop was there)"
  fi
  [[ $(cat "$work/$1.out") == "Installed $work/show.scr for MATE as $savers/ssaver-show $entry_said; selected it (gsettings: org.mate.screensaver mode 'single', themes ['screensavers-ssaver'])" ]] ||
    fail "install-saver --host mate --prefix $2 said: $(cat "$work/$1.out")"
  cmp -s "$installed" "$entries/ssaver.desktop" || fail "install-saver's entry is not the one cmake --install puts in place"
  cmp -s "$work/show.scr" "$savers/ssaver-show" || fail "the show in $savers is not a copy of the show"
  [[ $(stat -c %a "$savers/ssaver-show") == 755 ]] || fail "the show in $savers has mode $(stat -c %a "$savers/ssaver-show")"
  [[ $(cat "$work/$1.settings") == "'single' ['screensavers-ssaver']" ]] ||
    fail "install-saver --select left the settings $(cat "$work/$1.settings")"
}
check_install prefix "$prefix"
if [[ $live != yes ]]; then
  echo "SKIP: mate-screensaver running the show: $live" >&2
  exit 77
fi
check_install live /usr

shows_running() { pgrep -f "^($system_savers/)?ssaver-show --root" || true; }
# The command reaches the daemon over the session's bus.
bus=$(tr '\0' '\n' <"/proc/$(cat "$work/mate.pid")/environ" | sed -n 's/^DBUS_SESSION_BUS_ADDRESS=//p')
command() { DBUS_SESSION_BUS_ADDRESS=$bus mate-screensaver-command "$@" >/dev/null 2>&1; }
wait_until 20 command --query || fail "mate-screensaver does not answer: $(cat "$work/mate.log")"

command --activate
wait_box 20 0 0 "$screen_w" "$screen_h" "200 100 412 334" "MATE"
[[ -n $(shows_running) ]] || fail "no show process while the picture is shown"
command --deactivate
wait_until 10 bash -c "[[ -z \$(pgrep -f '^($system_savers/)?ssaver-show --root') ]]" || fail "the show still runs after deactivation"
echo "host-mate: all passed"
