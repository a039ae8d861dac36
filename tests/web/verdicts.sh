#!/usr/bin/env bash
# The reader compiled to WebAssembly (run by Node) gives the native reader's
# verdict on every input of the fuzz corpora and on every broken archive of
# the shared table: the same catalogue or message, the same bytes or message
# for each entry under the built-in and a wrong password.
set -euo pipefail
source=${SSAVER_SOURCE_DIR:?}
tests_bin=${SSAVER_TEST_BIN_DIR:?}
wasm=${SSAVER_WEB_DIR:?}/bin/ssaver-archive-verdict.js
if [[ ! -f $wasm ]]; then
  echo "SKIP: $wasm is not built (web/build)" >&2
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/ssaver-web-verdicts.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/show"
"$tests_bin/ssaver-write-broken-archives" "$work/show"
inputs=("$work"/show/*)
for kind in archive inflate decrypt_entry show_settings; do
  inputs+=("$source/fuzz/corpus/$kind"/*)
done

"$tests_bin/ssaver-archive-verdict" "$work/scratch-native" "${inputs[@]}" >"$work/native.txt"
node "$wasm" "$work/scratch-wasm" "${inputs[@]}" >"$work/wasm.txt"

# The same lines, and enough of them to mean something: every input judged,
# errors and successes both among them.
if ! diff -u "$work/native.txt" "$work/wasm.txt" >&2; then
  echo "FAIL: the WebAssembly reader's verdicts differ from the native reader's" >&2
  exit 1
fi
judged=$(grep -c -v '^  ' "$work/native.txt")
if ((judged != ${#inputs[@]})); then
  echo "FAIL: $judged of ${#inputs[@]} inputs judged" >&2
  exit 1
fi
grep -q ' error ' "$work/native.txt" || { echo "FAIL: no input was refused" >&2; exit 1; }
grep -q ' ok ' "$work/native.txt" || { echo "FAIL: no input was read" >&2; exit 1; }
echo "web.verdicts: $judged inputs, $(grep -c '^  ' "$work/native.txt") verdicts alike" >&2
