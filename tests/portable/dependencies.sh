#!/usr/bin/env bash
# The portable show loads only what every glibc desktop has: each library it
# names (NEEDED) is glibc's, libgcc_s or one of the desktop's client
# libraries with stable sonames, and no symbol it asks of them is newer than
# GLIBC_2.34.
#   dependencies.sh SHOW
set -euo pipefail
show=${1:?usage: dependencies.sh SHOW}
newest_glibc=2.34
allowed=(
  # glibc and the unwinder of the system's compiler
  ld-linux-x86-64.so.2 libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1 libgcc_s.so.1
  # the desktop's client stack
  libX11.so.6 libXext.so.6 libXrandr.so.2 libXrender.so.1 libXcursor.so.1 libXi.so.6
  libXfixes.so.3 libXss.so.1 libxcb.so.1 libwayland-client.so.0 libwayland-cursor.so.0
  libwayland-egl.so.1 libxkbcommon.so.0 libEGL.so.1 libGL.so.1 libfreetype.so.6 libfontconfig.so.1
)
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[[ -f $show ]] || fail "no show at $show"
mapfile -t needed < <(readelf -d "$show" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
((${#needed[@]} > 0)) || fail "$show names no shared library: not a dynamic executable?"
for library in "${needed[@]}"; do
  printf '%s\n' "${allowed[@]}" | grep -qxF "$library" ||
    fail "the show loads $library, which a desktop may lack or carry in another version"
done

# The versions the show asks of glibc, newest last.
newest=$(readelf -V --wide "$show" | grep -o 'Name: GLIBC_[0-9.]*' | sed 's/.*GLIBC_//' | sort -uV |
  tail -n1)
[[ -n $newest ]] || fail "the show asks no glibc version: not a glibc executable?"
if [[ $(printf '%s\n' "$newest" "$newest_glibc" | sort -V | tail -n1) != "$newest_glibc" ]]; then
  culprits=$(objdump -T "$show" | grep -F "GLIBC_$newest" | awk '{ print $NF }' | xargs)
  fail "the show asks for GLIBC_$newest (newer than GLIBC_$newest_glibc): $culprits"
fi
echo "portable: ${#needed[@]} libraries, all allowed (${needed[*]}); newest glibc GLIBC_$newest"
