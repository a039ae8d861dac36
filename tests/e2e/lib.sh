# Shared by the end-to-end tests: an Xvfb display of their own (and a window
# manager when SSAVER_E2E_WM=openbox), screenshots, polling with deadlines,
# and cleanup of everything they started.
set -euo pipefail

bin=${SSAVER_BIN_DIR:?SSAVER_BIN_DIR must name the folder of the built executables}
wm=${SSAVER_E2E_WM:-none}
work=$(mktemp -d "${TMPDIR:-/tmp}/ssaver-e2e.XXXXXX")
screen_w=1024
screen_h=768
started=()
# What runs an executable (nothing: it runs itself) and what binding adds.
launch=()
pack_base=()
# The Windows executables run under Wine instead.
if [[ -n ${SSAVER_E2E_WINE_BIN_DIR:-} ]]; then source "$(dirname "${BASH_SOURCE[0]}")/../wine/wine.sh"; fi
remove_at_exit=()  # files outside $work that a test put in place

cleanup() {
  # SSAVER_E2E_KEEP=FOLDER keeps a copy of the test's files for a look afterwards.
  if [[ -n ${SSAVER_E2E_KEEP:-} ]]; then cp -r "$work" "$SSAVER_E2E_KEEP" 2>/dev/null || true; fi
  local pid
  if declare -F cleanup_launcher >/dev/null; then cleanup_launcher; fi
  for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
  if ((${#remove_at_exit[@]})); then rm -f "${remove_at_exit[@]}"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Microseconds since the epoch. $SECONDS counts whole seconds, so a deadline
# of SECONDS + 1 could fall a few milliseconds after the start.
now_us() { local t=${EPOCHREALTIME/./}; echo $((10#$t)); }

# wait_until SECONDS COMMAND...: polls COMMAND until it succeeds or time runs out.
wait_until() {
  local limit=$1
  shift
  local deadline=$(($(now_us) + limit * 1000000))
  until "$@"; do
    (($(now_us) < deadline)) || return 1
    sleep 0.1
  done
}

alive() {
  kill -0 "$1" 2>/dev/null && ! grep -qs '^State:[[:space:]]*Z' "/proc/$1/status"
}

# start_display: a fresh X server on a display number it picks itself.
start_display() {
  Xvfb -displayfd 3 -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp -noreset \
    3>"$work/display" 2>"$work/xvfb.log" &
  started+=($!)
  display_answers Xvfb "$work/xvfb.log"
  display_ready
}

# start_dummy_display OUTPUT=WxH+X+Y...: the X.Org server on its dummy
# driver, whose outputs DUMMY0..DUMMY15 are monitors as RandR names real ones
# (Xvfb has a single output), laid out as given; the first is the primary.
# Only root may start it so; the caller checks.
start_dummy_display() {
  cat >"$work/xorg.conf" <<'CONF'
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
EndSection
CONF
  # Sharing the console, it switches no terminal away from a user.
  Xorg -displayfd 3 -config "$work/xorg.conf" -logfile "$work/xorg.log" -nolisten tcp -noreset \
    -sharevts -novtswitch \
    3>"$work/display" 2>"$work/xorg.err" &
  started+=($!)
  display_answers Xorg "$work/xorg.err"
  local spec name size at args=() primary=--primary
  for spec in "$@"; do
    name=${spec%%=*} size=${spec#*=}
    at=${size#*+} size=${size%%+*}
    if ! xrandr | grep -q "^  *ssaver-$size "; then
      # shellcheck disable=SC2046
      xrandr --newmode "ssaver-$size" $(cvt "${size%x*}" "${size#*x}" | sed -n 's/^Modeline "[^"]*"//p')
    fi
    xrandr --addmode "$name" "ssaver-$size"
    args+=(--output "$name" --mode "ssaver-$size" --pos "${at/+/x}" $primary)
    primary=
  done
  xrandr "${args[@]}" || fail "the outputs could not be laid out as $*"
  # A full query: the driver then marks the outputs now in use connected,
  # which clients asking for the current state (Wine) see only after one.
  xrandr >/dev/null
  display_ready
}

# display_answers NAME LOG: the server just started answers on the display
# number it wrote.
display_answers() {
  wait_until 20 grep -qs '[0-9]' "$work/display" || fail "$1 did not start: $(tail -n 5 "$2")"
  export DISPLAY=":$(head -n1 "$work/display")"
  wait_until 10 xdpyinfo >/dev/null 2>&1 || fail "display $DISPLAY does not answer"
}

# display_ready: the window manager and the launcher's own preparation.
display_ready() {
  if [[ $wm == openbox ]]; then
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    started+=($!)
    wait_until 20 has_window_manager || fail "openbox did not start: $(cat "$work/openbox.log")"
  fi
  xdotool mousemove 400 300
  if declare -F prepare_launcher >/dev/null; then prepare_launcher; fi
}

# pack_bind ARGS...: ssaver-pack bind onto the executable under test.
pack_bind() {
  "$bin/ssaver-pack" bind "${pack_base[@]}" "$@"
}

has_window_manager() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# run_app NAME EXE ARGS...: starts EXE in the background; its pid goes to
# ${app_pid}, its standard error to $work/NAME.err.
run_app() {
  local name=$1 exe=$2
  shift 2
  "${launch[@]}" "$exe" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  app_pid=$!
  started+=("$app_pid")
}

# wait_app PID SECONDS: waits for PID to end; its exit status goes to ${app_exit}.
wait_app() {
  wait_until "$2" bash -c "! kill -0 $1 2>/dev/null || grep -qs '^State:[[:space:]]*Z' /proc/$1/status" ||
    fail "process $1 still runs after $2 s"
  app_exit=0
  wait "$1" || app_exit=$?
}

# Top-level windows with exactly this name, one id per line.
windows_named() {
  xwininfo -root -tree 2>/dev/null | awk -v want="\"$1\":" '$2 == want { print $1 }'
}

window_shown() { [[ -n $(windows_named "$1") ]]; }

# screenshot FILE: the whole screen as raw 8-bit RGB.
screenshot() {
  xwd -root -silent -out "$work/shot.xwd"
  convert "xwd:$work/shot.xwd" -depth 8 "rgb:$1"
}

# grab FILE: the whole screen in X's own dump format, the quickest to take.
grab() {
  xwd -root -silent -out "$1"
}

# xwd_layout FILE: where a dump's pixels start and how they are laid out;
# the same for every dump of one screen.
xwd_layout() {
  local -a h
  read -r -a h <<<"$(od -An -tu1 -v -N 80 "$1" | tr -s ' \n' ' ')"
  be32() { echo $(((h[$1] << 24) | (h[$1 + 1] << 16) | (h[$1 + 2] << 8) | h[$1 + 3])); }
  local header=$(be32 0) ncolors=$(be32 76)
  xwd_lsb=$(($(be32 28) == 0))
  xwd_bpp=$(be32 44)
  xwd_bpl=$(be32 48)
  xwd_data=$((header + ncolors * 12))
  ((xwd_bpp == 32)) || fail "screen dumps of $xwd_bpp bits per pixel are not handled"
}

# xwd_centre FILE: "R G B" of the centre pixel, of the one right of it and of
# the one below it, read with one process.
xwd_centre() {
  local cx=$((screen_w / 2)) cy=$((screen_h / 2))
  local -a b out=()
  read -r -a b <<<"$(od -An -tu1 -v -j $((xwd_data + cy * xwd_bpl + cx * 4)) -N $((xwd_bpl + 8)) \
    "$1" | tr -s ' \n' ' ')"
  local at
  for at in 0 4 "$xwd_bpl"; do
    if ((xwd_lsb)); then out+=("${b[at + 2]}" "${b[at + 1]}" "${b[at]}")
    else out+=("${b[at + 1]}" "${b[at + 2]}" "${b[at + 3]}")
    fi
  done
  echo "${out[*]}"
}

# pixel FILE X Y: "R G B" of a raw screenshot.
pixel() {
  od -An -tu1 -j $((($3 * screen_w + $2) * 3)) -N3 "$1" | xargs
}

# all_black FILE: every pixel is black.
all_black() {
  [[ $(convert -size "${screen_w}x${screen_h}" -depth 8 "rgb:$1" -format '%[fx:maxima]' info:) == 0 ]]
}

# region_matches FILE X Y W H EXPECTED_RGB: the W x H region at (X, Y) of a
# screenshot equals the raw picture EXPECTED_RGB within a small tolerance.
region_matches() {
  local shot=$1 x=$2 y=$3 w=$4 h=$5 expected=$6 differing
  convert -size "${screen_w}x${screen_h}" -depth 8 "rgb:$shot" -crop "${w}x${h}+${x}+${y}" +repage \
    -depth 8 "rgb:$work/region.rgb"
  differing=$(compare -metric AE -fuzz 3% -size "${w}x${h}" -depth 8 "rgb:$work/region.rgb" \
    "rgb:$expected" null: 2>&1 || true)
  [[ $differing == 0 ]] || {
    echo "region ${w}x${h}+${x}+${y}: $differing pixels differ" >&2
    return 1
  }
}

# press_return_in WINDOW_ID: gives the window the keyboard and presses Return.
press_return_in() {
  xdotool windowfocus "$1" 2>/dev/null || true
  xdotool key Return
}

# dismiss_box NAME SECONDS: presses Return in the box named NAME until it is
# gone; a box just mapped (under Wine above all) may not take the first key.
dismiss_box() {
  local deadline=$((SECONDS + $2)) id
  while id=$(windows_named "$1" | head -n1); [[ -n $id ]]; do
    ((SECONDS < deadline)) || return 1
    press_return_in "$id"
    wait_until 2 box_gone "$1" || true
  done
}

box_gone() { [[ -z $(windows_named "$1") ]]; }
