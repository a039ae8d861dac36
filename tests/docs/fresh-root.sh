#!/usr/bin/env bash
# Proves that scripts/install-deps works on a fresh Debian 12 machine: makes a
# minimal bookworm root with debootstrap under /var/cache/ssaver/roots/, from
# the mirror the machine's own apt sources name, and runs scripts/install-deps
# (with the options given, e.g. --bench) inside it through chroot. Needs root
# and the network; not run by ctest (it takes many minutes).
#   tests/docs/fresh-root.sh [install-deps options]
set -euo pipefail
cd "$(dirname "$0")/../.."
roots=/var/cache/ssaver/roots
root=$roots/bookworm-$$

# The first source of bookworm's main component, one-line or deb822 form.
mirror=$(
  {
    sed -n 's/^[[:space:]]*deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\)[[:space:]]\+bookworm[[:space:]].*main.*/\2/p' \
      /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null
    for f in /etc/apt/sources.list.d/*.sources; do
      [[ -f $f ]] || continue
      awk 'BEGIN { RS = ""; FS = "\n" }
        { uris = ""; suites = ""; comps = ""
          for (i = 1; i <= NF; i++) {
            if ($i ~ /^URIs:/) uris = $i
            if ($i ~ /^Suites:/) suites = $i
            if ($i ~ /^Components:/) comps = $i
          }
          if (suites ~ /[ \t]bookworm([ \t]|$)/ && comps ~ /[ \t]main([ \t]|$)/) {
            sub(/^URIs:[ \t]*/, "", uris); split(uris, u, /[ \t]+/); print u[1]
          } }' "$f"
    done
  } | head -1
)
[[ -n $mirror ]] || { echo "no bookworm main source in the apt configuration" >&2; exit 1; }

mkdir -p "$roots"
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
echo "debootstrap --variant=minbase bookworm $root (from the configured mirror)" >&2
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$roots/debootstrap-$$.log" 2>&1 ||
  { tail -20 "$roots/debootstrap-$$.log" >&2; exit 1; }

# The machine's own sources (updates and security too), no services started.
rm -f "$root/etc/apt/sources.list"
cp /etc/apt/sources.list.d/*.sources "$root/etc/apt/sources.list.d/" 2>/dev/null || true
[[ -f /etc/apt/sources.list ]] && cp /etc/apt/sources.list "$root/etc/apt/sources.list"
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
install -D -m 755 scripts/install-deps "$root/ssaver/scripts/install-deps"
chroot "$root" /ssaver/scripts/install-deps "$@"
echo "install-deps $* succeeded in a fresh bookworm root" >&2
