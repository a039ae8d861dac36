#!/usr/bin/env bash
# bind --for across platforms, as the tools are unpacked or installed: the
# Linux ssaver-pack with ssaver.scr beside it binds a show for Windows that
# runs under Wine; ssaver-pack.exe with the Linux ssaver beside it (as in the
# zip) binds a show for Linux that runs here.
source "$(dirname "$0")/../e2e/lib.sh"
start_display

convert -size 300x200 xc:'#e01010' -quality 95 "$work/red.jpg"
convert -size 300x200 xc:'#10b010' -quality 95 "$work/green.jpg"
# centre_is R G B WHAT: polls until the screen's centre is about that colour.
centre_is() {
  local -a p
  read -r -a p <<<"$(xwd -root -silent | convert xwd:- -crop "1x1+$((screen_w / 2))+$((screen_h / 2))" \
    -depth 8 rgb:- | od -An -tu1 | xargs)"
  echo "${p[*]}" >"$work/centre"
  ((${#p[@]} == 3 && p[0] - $1 < 40 && $1 - p[0] < 40 && p[1] - $2 < 40 && $2 - p[1] < 40 &&
    p[2] - $3 < 40 && $3 - p[2] < 40))
}
starts_with() { cmp -s -n "$(stat -c %s "$2")" "$1" "$2"; }

# The Linux tool: a show for Windows from the ssaver.scr beside it.
mkdir -p "$work/linux-tools"
cp "$bin/ssaver-pack" "$win_bin/ssaver.scr" "$work/linux-tools/"
"$work/linux-tools/ssaver-pack" bind --for windows --output "$work/Slides.scr" "$work/red.jpg" \
  >/dev/null 2>"$work/bind.err" || fail "bind --for windows failed: $(cat "$work/bind.err")"
starts_with "$work/Slides.scr" "$win_bin/ssaver.scr" || fail "the show for Windows is not bound onto ssaver.scr"
run_app windows "$work/Slides.scr" /s
wait_until 30 centre_is 224 16 16 || fail "the show for Windows does not show its picture under Wine: $(cat "$work/centre"); $(cat "$work/windows.err")"
kill "$app_pid"
wait_app "$app_pid" 10

# The Windows tool: a show for Linux from the ssaver beside it.
mkdir -p "$work/windows-tools"
cp "$win_bin/ssaver-pack.exe" "$bin/ssaver" "$work/windows-tools/"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
"${launch[@]}" "$work/windows-tools/ssaver-pack.exe" bind --for linux \
  --output "$(windows_path "$work/slides")" "$(windows_path "$work/green.jpg")" >/dev/null 2>"$work/bind.err" ||
  fail "ssaver-pack.exe bind --for linux failed: $(cat "$work/bind.err")"
starts_with "$work/slides" "$bin/ssaver" || fail "the show for Linux is not bound onto ssaver"
chmod +x "$work/slides"
"$work/slides" >"$work/linux.out" 2>"$work/linux.err" &
linux_pid=$!
started+=("$linux_pid")
wait_until 20 centre_is 16 176 16 || fail "the show for Linux does not show its picture: $(cat "$work/centre"); $(cat "$work/linux.err")"

# Nothing beside the Windows tool: the one line that says where it looked.
rm "$work/windows-tools/ssaver"
if "${launch[@]}" "$work/windows-tools/ssaver-pack.exe" bind --for linux --output "$(windows_path "$work/none")" \
  "$(windows_path "$work/green.jpg")" >/dev/null 2>"$work/none.err"; then
  fail "bind --for linux without a base succeeded"
fi
grep -q '^ssaver-pack: no Linux base found (looked for .*ssaver); use --base EXE' "$work/none.err" ||
  fail "bind --for linux without a base said: $(cat "$work/none.err")"
echo "wine bind-for: a show for Windows from the Linux tool, one for Linux from ssaver-pack.exe"
