#!/usr/bin/env bash
# Under Wine, a show made for Windows by the maker page (in Debian's
# chromium, by tests/web/maker.test.js) shows its first picture full screen.
source "$(dirname "$0")/../e2e/lib.sh"
page=${SSAVER_WEB_DIR:?}/ssaver-maker.html
source_dir=${SSAVER_SOURCE_DIR:?}
if [[ ! -f $page ]]; then
  echo "SKIP: $page is not built (web/build with the bases)" >&2
  exit 77
fi
[[ -d $source_dir/web/node_modules/playwright-core ]] ||
  fail "playwright-core is not installed in web/node_modules (scripts/install-deps)"

mkdir -p "$work/pictures"
convert -size 400x300 xc:'#20c040' -quality 95 "$work/pictures/green.jpg"
convert -size 400x300 xc:'#c02040' -quality 95 "$work/pictures/red.jpg"
cat >"$work/plan.json" <<'JSON'
{"shows": [{"name": "made-for-windows", "platform": "windows",
            "pictures": ["pictures/green.jpg", "pictures/red.jpg"], "order": "name",
            "settings": {"placement": "fill", "duration": "60"}}]}
JSON
SSAVER_SOURCE_DIR=$source_dir node "$source_dir/tests/web/maker.test.js" "$page" "$work" \
  "made-for-windows" || fail "the page did not make the show"
show=$work/made/made-for-windows.scr
[[ $("$bin/ssaver-pack" list "$show" | xargs) == "green.jpg red.jpg" ]] ||
  fail "ssaver-pack list reads: $("$bin/ssaver-pack" list "$show" | xargs)"

start_display
run_app show "$show"
# The first picture, filled over the whole screen: green in the centre.
deadline=$(($(now_us) + 60000000))
while :; do
  (($(now_us) < deadline)) || fail "the made show showed no green picture: $(cat "$work/show.err")"
  alive "$app_pid" || fail "the made show ended: $(cat "$work/show.err")"
  screenshot "$work/now.rgb"
  read -r r g b < <(convert -size "${screen_w}x${screen_h}" -depth 8 "rgb:$work/now.rgb" \
    -crop 1x1+$((screen_w / 2))+$((screen_h / 2)) -depth 8 -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]\n' info:)
  ((g > 150 && r < 80 && b < 100)) && break
  sleep 0.2
done
kill -TERM "$app_pid" 2>/dev/null || true
echo "wine.maker: the made Windows show showed its first picture" >&2
