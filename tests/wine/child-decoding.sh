#!/usr/bin/env bash
# Under Wine, the HEIF decoding child of ssaver-pack.exe ends with its
# parent: the job it runs in kills it when the parent's handle to the job
# closes, which the parent's death does. A stopped child stands for one deep
# in a long decoding: it reads nothing, so only a kill from outside ends it.
source "$(dirname "$0")/../e2e/lib.sh"
start_display

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
mkdir -p "$work/pictures" "$work/out"
convert -size 64x48 xc:'#2060a0' -quality 90 "heic:$work/pictures/one.heic" ||
  fail "ImageMagick could not make a HEIC picture"
# Enough pictures that the bind is still at work when it is killed.
pictures=()
for i in $(seq 1 300); do
  cp "$work/pictures/one.heic" "$work/pictures/p$i.heic"
  pictures+=("$(windows_path "$work/pictures/p$i.heic")")
done

base=$win_bin/ssaver.scr
"${launch[@]}" "$win_bin/ssaver-pack.exe" bind --jobs 1 --base "$(windows_path "$base")" \
  --output "$(windows_path "$work/out/show.scr")" "${pictures[@]}" >/dev/null 2>"$work/bind.err" &
parent=$!
started+=("$parent")

# An entry is written once the child has decoded its picture, so the child
# is in its job by then (it is put there before it runs).
base_size=$(stat -c %s "$base")
entry_written() {
  local f
  for f in "$work"/out/.show.scr.*; do
    [[ -f $f ]] && (($(stat -c %s "$f") > base_size)) && return 0
  done
  return 1
}
wait_until 60 entry_written || fail "the bind wrote no entry: $(cat "$work/bind.err")"
alive "$parent" || fail "the bind ended before it could be killed: $(cat "$work/bind.err")"

# The decoding child of this test's Wine prefix (other tests may run theirs).
our_child() {
  local pid
  for pid in $(pgrep -f -- --ssaver-picture-decoding-child); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}
child=$(our_child) || fail "no decoding child runs during the bind"
kill -STOP "$child"
kill -KILL "$parent"
wait "$parent" 2>/dev/null || true
child_gone() { ! alive "$child"; }
if ! wait_until 20 child_gone; then
  kill -KILL "$child" 2>/dev/null || true
  fail "the decoding child outlived its killed parent"
fi
echo "PASS: the decoding child ends with its parent"
