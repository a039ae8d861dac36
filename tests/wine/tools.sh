#!/usr/bin/env bash
# Under Wine, the tools' Windows habits: standard input and output carry bytes
# unchanged (no "\r\n" for "\n", no end at 0x1A), "\" separates folders, and
# ssaver-pack.exe binds by default onto the ssaver.scr beside it.
source "$(dirname "$0")/../e2e/lib.sh"
start_display

# Bytes that text mode would change: line ends, Ctrl-Z, a zero byte.
printf 'a\nb\r\nc\032d\000e\n' >"$work/tricky.bin"
"${launch[@]}" "$win_bin/ssaver-codec.exe" convert --from 1 --to 1 <"$work/tricky.bin" >"$work/copy.bin" ||
  fail "convert failed"
cmp -s "$work/tricky.bin" "$work/copy.bin" || fail "standard input and output changed the bytes: $(od -c "$work/copy.bin")"
# From a pipe, convert reads a copy kept in a temporary file, which goes with it.
cat "$work/tricky.bin" | "${launch[@]}" "$win_bin/ssaver-codec.exe" convert --from 1 --to 16 >"$work/hex.win" ||
  fail "convert of a pipe failed"
[[ $(cat "$work/hex.win") == $("$bin/ssaver-codec" convert --from 1 --to 16 <"$work/tricky.bin") ]] ||
  fail "convert of a pipe gave $(cat "$work/hex.win")"
"${launch[@]}" "$win_bin/ssaver-codec.exe" hash <"$work/tricky.bin" >"$work/hash.win" || fail "hash failed"
"$bin/ssaver-codec" hash <"$work/tricky.bin" >"$work/hash.linux"
[[ $(tr -d '\r' <"$work/hash.win") == $(cat "$work/hash.linux") ]] ||
  fail "the digest of standard input differs: $(cat "$work/hash.win") vs $(cat "$work/hash.linux")"

# A folder of the tools as a user unpacks them; paths given the Windows way.
mkdir -p "$work/tools" "$work/pictures"
cp "$win_bin/ssaver-pack.exe" "$win_bin/ssaver.scr" "$work/tools/"
convert -size 40x30 xc:'#2060a0' -quality 90 "$work/pictures/photo.jpg"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
"${launch[@]}" "$work/tools/ssaver-pack.exe" bind --output "$(windows_path "$work/Slides.scr")" \
  "$(windows_path "$work/pictures/photo.jpg")" >/dev/null 2>"$work/bind.err" ||
  fail "bind failed: $(cat "$work/bind.err")"
size=$(stat -c %s "$win_bin/ssaver.scr")
cmp -s -n "$size" "$win_bin/ssaver.scr" "$work/Slides.scr" || fail "the bound file does not start with ssaver.scr"
[[ $("$bin/ssaver-pack" list "$work/Slides.scr") == photo.jpg ]] ||
  fail "the entry is not named by its base name: $("$bin/ssaver-pack" list "$work/Slides.scr")"

# add and remove replace the show they read: Windows replaces no file that is
# still open without delete sharing.
convert -size 20x20 xc:'#a02060' -quality 90 "$work/pictures/more.jpg"
"${launch[@]}" "$work/tools/ssaver-pack.exe" add "$(windows_path "$work/Slides.scr")" \
  "$(windows_path "$work/pictures/more.jpg")" >/dev/null 2>"$work/add.err" ||
  fail "add failed: $(cat "$work/add.err")"
"${launch[@]}" "$work/tools/ssaver-pack.exe" remove "$(windows_path "$work/Slides.scr")" photo.jpg \
  >/dev/null 2>"$work/remove.err" || fail "remove failed: $(cat "$work/remove.err")"
[[ $("$bin/ssaver-pack" list "$work/Slides.scr") == more.jpg ]] ||
  fail "add then remove left: $("$bin/ssaver-pack" list "$work/Slides.scr" | xargs)"
cmp -s -n "$size" "$win_bin/ssaver.scr" "$work/Slides.scr" || fail "the edited show lost its executable"

# Two edits of one show at once take turns: the first holds the show's edit
# lock while it reads its picture from standard input, a FIFO kept open here;
# the second says it waits, and both pictures end up in the show.
convert -size 24x24 xc:'#20a060' -quality 90 "$work/pictures/quick.jpg"
convert -size 28x28 xc:'#6020a0' -quality 90 "$work/pictures/slow.jpg"
mkfifo "$work/slow.fifo"
# Held open here (and only here: the edits must not inherit it, or the
# picture would never end) so that opening it never blocks.
exec 7<>"$work/slow.fifo"
"${launch[@]}" "$work/tools/ssaver-pack.exe" add "$(windows_path "$work/Slides.scr")" - \
  --name slow.jpg <"$work/slow.fifo" >/dev/null 2>"$work/slow.err" 7>&- &
slow=$!
started+=("$slow")
# Wine opens files in its server: the show is open there once the first edit
# holds it (it locks the show before it reads anything). find fails on the
# processes that end meanwhile, which pipefail would take for no match.
show_open() { { find /proc/[0-9]*/fd -lname "$work/Slides.scr" 2>/dev/null || true; } | grep -q .; }
wait_until 60 show_open || fail "the first edit never opened the show: $(cat "$work/slow.err")"
"${launch[@]}" "$work/tools/ssaver-pack.exe" add "$(windows_path "$work/Slides.scr")" \
  "$(windows_path "$work/pictures/quick.jpg")" >/dev/null 2>"$work/quick.err" 7>&- &
quick=$!
started+=("$quick")
waiting="ssaver-pack: waiting for another edit of $(windows_path "$work/Slides.scr") to end"
wait_until 60 grep -qF "$waiting" "$work/quick.err" ||
  fail "the second edit did not wait: $(cat "$work/quick.err")"
cat "$work/pictures/slow.jpg" >&7
exec 7>&-
wait_app "$slow" 60
((app_exit == 0)) || fail "the first edit failed: $(cat "$work/slow.err")"
wait_app "$quick" 60
((app_exit == 0)) || fail "the second edit failed: $(cat "$work/quick.err")"
[[ $("$bin/ssaver-pack" list "$work/Slides.scr" | xargs) == "more.jpg slow.jpg quick.jpg" ]] ||
  fail "two edits at once left: $("$bin/ssaver-pack" list "$work/Slides.scr" | xargs)"
echo "wine tools: binary standard streams, \\ in paths, ssaver.scr beside ssaver-pack.exe, add and remove, edits take turns"
