# Sourced by the end-to-end library when the executables under test are the
# Windows ones (SSAVER_E2E_WINE_BIN_DIR): they run under Wine, and binding
# goes onto the Windows ssaver.scr. Each script gets its own copy of the
# prepared prefix and so its own wineserver, started once its display is up.
# The copy links the prefix's files (the Windows folder is large and only
# read) and copies the registry, which the server rewrites.
wine64=/usr/lib/wine/wine64
win_bin=$SSAVER_E2E_WINE_BIN_DIR
launch=("$wine64")
pack_base=(--base "$win_bin/ssaver.scr")
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Windows merges queued mouse moves, so a drag is given time per step.
export SSAVER_E2E_MOVE_PAUSE=${SSAVER_E2E_MOVE_PAUSE:-0.1}

prepare_launcher() {
  export WINEPREFIX=$work/prefix
  local template=${SSAVER_E2E_WINE_PREFIX:?the prepared Wine prefix} reg
  cp -al "$template" "$WINEPREFIX"
  for reg in "$WINEPREFIX"/*.reg; do
    rm "$reg"
    cp "$template/${reg##*/}" "$reg"
  done
  # A server that stays, and Wine's own services started before the program
  # under test, so that they neither slow its start nor hold its output.
  wineserver -p
  "$wine64" cmd /c exit
}

cleanup_launcher() {
  if [[ -n ${WINEPREFIX:-} && -d $WINEPREFIX ]]; then wineserver -k 2>/dev/null || true; fi
}
