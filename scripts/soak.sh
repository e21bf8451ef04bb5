#!/usr/bin/env bash
# A long session, headless, printing resident memory and heap in use every 5 minutes of game time:
#   1. every parking-jam board (records 1-320, about 75 minutes of game time) in one process;
#   2. every hexa-parking level (1-60, about 16 minutes of game time) in one process;
#   3. the lot manager played for MINUTES of game time in one process;
#   4. menu round trips for MINUTES of game time in one process: menu -> PLAY -> SKIP (a rewarded
#      video, watched and closed) -> pause -> HOME -> menu, again and again; an ad card that comes up
#      on the way is closed through its button.
# Ends with one verdict line, "soak: PASS" or "soak: FAIL" and the phases that failed.
#   scripts/soak.sh [MINUTES] [BUILD_DIR]        defaults: 60 build/release
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-60}"
build="${2:-build/release}"
bin="$build/curbside"
[ -x "$bin" ] || { echo "soak: no $bin; build first (cmake --preset release && cmake --build --preset release)"; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Every 5 minutes of game time; in a session of MINUTES shorter than 20, four times over it.
fixed=300
every=$((minutes * 60 < 1200 ? minutes * 15 : 300))
[ "$every" -gt 0 ] || every=1

summary() {  # resident memory and heap in use at the first and the last "[memory]" line of a log
  # A log without such a line (a short or failed run) has no figures, which must not end the script.
  { grep '\[memory\]' "$1" || true; } | sed -n '1p;$p' | sed 's/.*rssKb=\([0-9]*\) heapKb=\([0-9]*\).*/\1 \2/' |
    tr '\n' ' ' | awk -v what="$2" 'NF == 4 && $1 > 0 && $2 > 0 { shown = 1
      printf "soak %s: resident %d -> %d KB (x%.2f), heap in use %d -> %d KB (x%.2f)\n", what, $1, $3, $3 / $1, $2, $4, $4 / $2 }
      END { if (!shown) printf "soak %s: no memory figures\n", what }'
}

echo "== boards: records 1-320 in one process"
rc=0
"$bin" --headless --data-dir "$work/boards" --autoplay --levels 1-320 --report "$work/boards.json" \
  --memory-every "$fixed" --log "$work/boards.log" 2>/dev/null || rc=$?
grep '\[memory\]' "$work/boards.log" || true
grep -E 'Autoplay: [0-9]+/[0-9]+ boards won' "$work/boards.log" || true
summary "$work/boards.log" boards
[ "$rc" -eq 0 ] || echo "soak boards: exit code $rc (see the autoplay report for boards not won)"

echo "== hexa: levels 1-60 in one process"
rc3=0
"$bin" --headless --data-dir "$work/hexa" --autoplay --mode hexa --levels 1-60 --memory-every "$fixed" \
  --log "$work/hexa.log" 2>/dev/null || rc3=$?
grep '\[memory\]' "$work/hexa.log" || true
grep -E 'Autoplay: .*hexa levels won' "$work/hexa.log" || true
summary "$work/hexa.log" hexa
[ "$rc3" -eq 0 ] || echo "soak hexa: exit code $rc3"

echo "== lot manager: $minutes minutes of game time"
rc4=0
"$bin" --headless --data-dir "$work/lot" --autoplay --mode lot --seconds "$((minutes * 60))" \
  --report "$work/lot.json" --memory-every "$every" --log "$work/lot.log" 2>/dev/null || rc4=$?
grep '\[memory\]' "$work/lot.log" || true
summary "$work/lot.log" lot
[ "$rc4" -eq 0 ] || echo "soak lot: exit code $rc4"

echo "== menu round trips: $minutes minutes of game time"
play=MenuCanvas/SafeArea/Content/DualModeScheme/ParkingJamCard/PlayButton
pause=ParkingJamCanvas/HUD/PauseButton
skip=ParkingJamCanvas/HUD/SkipLevelButton
home=ParkingJamCanvas/PausePanel/Card/HomeButton
close=HouseAds/HouseAdCard/Card/Close
# The rewarded video is watched to its end (5 s) before its card is closed; an interstitial card (the
# pause panel asks for one every few levels) is closed as soon as its button opens.
trip="{\"waitFor\":\"$play\",\"dismiss\":\"$close\",\"timeout\":30},{\"at\":1,\"tap\":\"$play\"},"
trip+="{\"waitFor\":\"$pause\",\"dismiss\":\"$close\",\"timeout\":30},{\"at\":2,\"tap\":\"$skip\"},"
trip+="{\"waitFor\":\"$close\",\"timeout\":30},{\"at\":7,\"tap\":\"$close\"},"
trip+="{\"waitFor\":\"$pause\",\"dismiss\":\"$close\",\"timeout\":60},{\"at\":2,\"tap\":\"$pause\"},"
trip+="{\"waitFor\":\"$home\",\"dismiss\":\"$close\",\"timeout\":30},{\"tap\":\"$home\"}"
# A trip takes about 15 s of game time; enough of them to fill the session.
trips=$((minutes * 6 + 1))
{
  printf '{"scene":"MainMenu","seconds":%d,"steps":[' "$((minutes * 60))"
  for ((i = 0; i < trips; ++i)); do [ "$i" -eq 0 ] || printf ','; printf '%s' "$trip"; done
  printf ']}\n'
} >"$work/trips.json"
rc2=0
"$bin" --headless --data-dir "$work/menu" --input-script "$work/trips.json" --memory-every "$every" \
  --log "$work/menu.log" 2>/dev/null || rc2=$?
grep '\[memory\]' "$work/menu.log" || true
grep -E 'input script' "$work/menu.log" || true
summary "$work/menu.log" "menu round trips"
[ "$rc2" -eq 0 ] || echo "soak menu: exit code $rc2"

failed=""
[ "$rc" -eq 0 ] || failed+=" boards"
[ "$rc3" -eq 0 ] || failed+=" hexa"
[ "$rc4" -eq 0 ] || failed+=" lot"
[ "$rc2" -eq 0 ] || failed+=" menu"
if [ -z "$failed" ]; then
  echo "soak: PASS"
else
  echo "soak: FAIL:$failed"
fi
[ -z "$failed" ]
