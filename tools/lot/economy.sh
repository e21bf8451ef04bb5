#!/usr/bin/env bash
# Plays the lot headless at three tap speeds and plots minutes per buy-out into docs/lot-economy.png.
# Run from the repository root after a release build.
set -euo pipefail
bin=build/release/curbside
out=$(mktemp -d)
for tap in 0.4 0.8 1.5; do
  mkdir -p "$out/$tap"
  "$bin" --headless --data-dir "$out/$tap" --autoplay --mode lot --seconds 9000 --tap-seconds "$tap" \
    --report "$out/$tap.json" >/dev/null 2>&1 &
done
wait
g++ -std=c++20 -O2 -I/usr/include tools/lot/plot_economy.cpp -lstb -o "$out/plot"
"$out/plot" docs/lot-economy.png "fast player, a tap every 0.4 s=$out/0.4.json" \
  "careful player, a tap every 0.8 s=$out/0.8.json" "slow player, a tap every 1.5 s=$out/1.5.json"
for tap in 0.4 0.8 1.5; do
  python3 -c "import json,sys; d=json.load(open(sys.argv[1])); l=d['lot']; print(sys.argv[2], [x['seconds'] for x in l['levelsBoughtOut']][:8], 'lost', l['carsLost'], 'blocked', l['carsBlocked'], 'frameUs', d['frameUs'])" "$out/$tap.json" "$tap"
done
