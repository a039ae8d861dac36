# Shared by the tests of ssaver in a host's window (sourced after lib.sh):
# solid test pictures, a stand-in host window, and finding where a picture
# sits on the screen.
tbin=${SSAVER_TEST_BIN_DIR:?SSAVER_TEST_BIN_DIR must name the folder of the test helpers}
# The tests never meet a password file of the machine's user.
export XDG_CONFIG_HOME="$work/config"

# solid_jpeg FILE WxH COLOUR: a picture of one colour.
solid_jpeg() {
  convert -size "$2" "xc:$3" -quality 95 "$1"
}

# host_window WxH+X+Y: a window made as hosts make theirs; its id (decimal)
# goes to ${host_id}, the pid of its maker to ${host_pid}.
host_window() {
  local out="$work/host-$RANDOM.id"
  "$tbin/ssaver-test-host-window" "$1" >"$out" 2>&1 &
  host_pid=$!
  started+=("$host_pid")
  wait_until 10 grep -q '^[0-9]' "$out" || fail "no host window: $(cat "$out")"
  host_id=$(head -n1 "$out")
}

# box_of X Y W H: where the picture (the part that is neither black nor the
# host window's grey) sits inside that region of the screen, as "W H X Y"
# relative to the region; "none" when nothing is there.
box_of() {
  xwd -root -silent -out "$work/box.xwd" 2>/dev/null || { echo none; return; }
  local box
  box=$(convert "xwd:$work/box.xwd" -crop "${3}x${4}+${1}+${2}" +repage -fill black -fuzz 6% \
    -opaque '#404040' -bordercolor black -border 1 -fuzz 20% -trim -format '%w %h %X %Y' info: 2>/dev/null)
  local -a b
  read -r -a b <<<"$box"
  # A region with nothing but black trims to a single pixel.
  if ((b[0] <= 1 && b[1] <= 1)); then echo none; return; fi
  echo "${b[0]} ${b[1]} $((${b[2]#+} - 1)) $((${b[3]#+} - 1))"
}

# colour_at X Y: "R G B" of one screen pixel.
colour_at() {
  xwd -root -silent | convert xwd:- -crop "1x1+$1+$2" -depth 8 rgb:- | od -An -tu1 | xargs
}

# box_is X Y W H EXPECTED: the picture in the region is where EXPECTED ("W H X Y") says.
box_is() {
  local got
  got=$(box_of "$1" "$2" "$3" "$4")
  echo "$got" >"$work/last-box"
  [[ $got == "$5" ]]
}

# wait_box SECONDS X Y W H EXPECTED WHAT: polls until the picture is there.
wait_box() {
  wait_until "$1" box_is "$2" "$3" "$4" "$5" "$6" ||
    fail "$7: the picture is at '$(cat "$work/last-box")', not at '$6' (W H X Y)"
}

# top_level_windows: the ids of the root window's children, sorted.
top_level_windows() {
  xwininfo -root -children | awk '/^ +0x/ { print $1 }' | sort
}

# xscreensaver_home: a home for the XScreenSaver daemon's user in
# $work/home (${home}), with a ~/.xscreensaver that neither locks, fades nor
# blanks by itself and runs the selected program, the first; the programs'
# list comes on standard input, one entry a line. That user is nobody when
# we are root (the daemon refuses root); `user COMMAND...` runs as it there,
# with $home/bin first on the PATH.
xscreensaver_home() {
  as_user=()
  if [[ $(id -u) == 0 ]]; then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi
  home="$work/home"
  mkdir -p "$home/bin"
  chmod 755 "$work"
  {
    printf 'mode:\t\tone\nselected:\t0\nlock:\t\tFalse\nsplash:\t\tFalse\nfade:\t\tFalse\n'
    printf 'unfade:\t\tFalse\ntimeout:\t1:00:00\nprograms:\t\t\t\t\t\t\t      \\\n'
    sed 's/$/\t\t\t    \\n\\/; $ s/\\$//'
  } >"$home/.xscreensaver"
  if [[ $(id -u) == 0 ]]; then chown -R 65534:65534 "$home"; fi
}

user() { env HOME="$home" XDG_CONFIG_HOME="$home/.config" PATH="$home/bin:$PATH" "${as_user[@]}" "$@"; }

# start_xscreensaver: the daemon as that user, once it answers commands.
start_xscreensaver() {
  user xscreensaver --no-splash --log "$home/xscreensaver.log" &
  started+=($!)
  wait_until 20 xscreensaver-command -time >/dev/null 2>&1 ||
    fail "the daemon did not start: $(tail -n5 "$home/xscreensaver.log")"
}
