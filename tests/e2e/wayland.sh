#!/usr/bin/env bash
# Standing alone under a Wayland compositor: headless sway with two outputs
# of different sizes side by side. The show, started with the session's
# environment (WAYLAND_DISPLAY and XWayland's DISPLAY both set, as an idle
# tool starts it), covers both outputs with the picture centred on each, an
# output added meanwhile too, and a key from a virtual keyboard ends it with
# status 0.
#
# Not tested: the pointer. Headless sway has no pointer device, and Debian
# ships no client of the virtual-pointer protocol; clicks and moves reach the
# show through the same translation as keys (SdlWindow_sdl.cpp).
source "$(dirname "$0")/lib.sh"

for tool in sway swaymsg grim wtype setpriv; do
  command -v "$tool" >/dev/null || {
    echo "SKIP: $tool is not installed (scripts/install-deps installs it)"
    exit 77
  }
done

# sway refuses to run as root: the compositor and its clients run as nobody,
# in a runtime folder of their own.
as_user=()
if [[ $(id -u) == 0 ]]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 711 "$work"
fi
runtime=$work/runtime
mkdir -m 700 "$runtime"
[[ $(id -u) != 0 ]] || chown 65534:65534 "$runtime"
printf 'xwayland enable\n' >"$work/sway.conf"
chmod 644 "$work/sway.conf"
session=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime")
# The sanitizers' settings of the tree under test travel into the session.
for setting in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
  [[ -n ${!setting:-} ]] && session+=("$setting=${!setting}")
done

"${as_user[@]}" "${session[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
started+=($!)
sway_socket() { compgen -G "$runtime/sway-ipc.*.sock" >/dev/null; }
wait_until 20 sway_socket || fail "sway did not start: $(tail -n 5 "$work/sway.log")"
wayland_display=$(cd "$runtime" && compgen -G 'wayland-*' | grep -v '\.lock$' | head -n1)
[[ -n $wayland_display ]] || fail "sway made no Wayland socket: $(ls "$runtime")"
in_session() {
  "${as_user[@]}" "${session[@]}" WAYLAND_DISPLAY="$wayland_display" \
    SWAYSOCK="$(compgen -G "$runtime/sway-ipc.*.sock" | head -n1)" "$@"
}

# The first output exists from the start; a second one is made.
in_session swaymsg create_output >/dev/null
# outputs: "NAME WxH+X+Y" of each output, one a line.
outputs() {
  in_session swaymsg -p -t get_outputs | awk '
    /^Output / { name = $2 }
    /Current mode:/ { mode = $3 }
    /Position:/ { split($2, at, ","); print name, mode "+" at[1] "+" at[2] }'
}
two_outputs() { [[ $(outputs | wc -l) == 2 ]]; }
wait_until 10 two_outputs || fail "no second output: $(outputs | xargs)"
read -r first second <<<"$(outputs | awk '{ print $1 }' | xargs)"
in_session swaymsg output "$first" resolution 1920x1080 position 0 0 >/dev/null
in_session swaymsg output "$second" resolution 1280x1024 position 1920 0 >/dev/null
laid_out() { [[ $(outputs | xargs) == "$first 1920x1080+0+0 $second 1280x1024+1920+0" ]]; }
wait_until 10 laid_out || fail "the outputs are not laid out: $(outputs | xargs)"

# The session's own environment: XWayland's DISPLAY besides WAYLAND_DISPLAY.
in_session swaymsg exec "env > $runtime/session.env" >/dev/null
wait_until 10 grep -qs '^DISPLAY=' "$runtime/session.env" || fail "sway gave its clients no DISPLAY"
x_display=$(sed -n 's/^DISPLAY=//p' "$runtime/session.env")

convert -size 801x601 xc:'#e01010' -quality 95 "$work/small.jpg"
pack_bind --output "$work/slides.scr" "$work/small.jpg" >/dev/null
chmod 755 "$work/slides.scr"

# shot_shows OUTPUT GEOMETRY: the output's screenshot is black around a red
# picture at exactly GEOMETRY (WxH+X+Y).
shot_shows() {
  local shot=$work/$1.png
  in_session grim -o "$1" - >"$shot" 2>/dev/null || return 1
  [[ $(convert "$shot" -alpha off -format '%[pixel:p{0,0}]' info:) == 'srgb(0,0,0)' ]] || return 1
  [[ $(convert "$shot" -alpha off -fuzz 10% -trim -format '%wx%h%X%Y' info: 2>/dev/null) == "$2" ]] ||
    return 1
  # The picture's middle is its red.
  local w=${2%%x*} rest=${2#*x} h x y
  IFS=+ read -r h x y <<<"$rest"
  local at="p{$((x + w / 2)),$((y + h / 2))}"
  local -a rgb
  read -r -a rgb <<<"$(convert "$shot" -alpha off \
    -format "%[fx:int(255*$at.r)] %[fx:int(255*$at.g)] %[fx:int(255*$at.b)]" info:)"
  ((rgb[0] > 200 && rgb[1] < 40 && rgb[2] < 40))
}

in_session DISPLAY="$x_display" "$work/slides.scr" >"$work/show.out" 2>"$work/show.err" &
app_pid=$!
started+=("$app_pid")
wait_until 20 shot_shows "$first" 801x601+559+239 ||
  fail "$first (1920x1080) does not show the picture centred: $(convert "$work/$first.png" -alpha off -fuzz 10% -trim -format '%wx%h%X%Y' info: 2>&1); $(cat "$work/show.err")"
wait_until 10 shot_shows "$second" 801x601+239+211 ||
  fail "$second (1280x1024) does not show the picture centred: $(convert "$work/$second.png" -alpha off -fuzz 10% -trim -format '%wx%h%X%Y' info: 2>&1)"

# An output that comes while the show runs gets a window and the picture.
in_session swaymsg create_output >/dev/null
three_outputs() { [[ $(outputs | wc -l) == 3 ]]; }
wait_until 10 three_outputs || fail "no third output: $(outputs | xargs)"
read -r third size <<<"$(outputs | grep -v -e "^$first " -e "^$second " | head -n1)"
size=${size%%+*}
width=${size%x*} height=${size#*x}
wait_until 10 shot_shows "$third" "801x601+$(((width - 801) / 2))+$(((height - 601) / 2))" ||
  fail "a new output $third ($size) does not show the picture centred: $(convert "$work/$third.png" -alpha off -fuzz 10% -trim -format '%wx%h%X%Y' info: 2>&1); $(cat "$work/show.err")"
alive "$app_pid" || fail "the show ended when an output came: $(cat "$work/show.err")"

# The virtual keyboard is made first and pressed a moment later, as a real
# keyboard is there before its key: a press that comes with the keyboard is
# only part of the keyboard's entering state, which no client takes as a key.
in_session wtype -s 300 -P space -s 200 -p space
wait_app "$app_pid" 10
[[ $app_exit == 0 ]] || fail "a key: ended with status $app_exit: $(cat "$work/show.err")"
echo "wayland: both outputs covered, the picture centred on each, a new output taken in, a key ends it"
