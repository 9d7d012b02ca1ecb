#!/usr/bin/env bash
# Pacing of the real transitions on an X server: a show with every effect selected, speed
# 4, one-second slides, full screen at 1920 x 1080 (or SHOW_PACING_SIZE) under Xvfb. For
# each transition the saver logs its real duration and its frame count; the designed
# minimum is frames x 9 ms.
# Prints, per family, the mean real and designed time of a transition and the mean and worst
# ratio of real to designed time, and the time from start to the first picture on the screen.
#
#   bench/pacing.sh [BUILD_DIR] [SECONDS]     (defaults: build/release, 240)
#   SHOW_PACING_EFFECTS=71,72,115 bench/pacing.sh    only these effects (default: 1-116)
#   SHOW_PACING_SIZE=3840x2160 bench/pacing.sh       a 4K screen
#   QT_SCALE_FACTOR=2 bench/pacing.sh                a scaled (HiDPI) screen of the same size
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
seconds=${2:-240}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp demo/*.jpg demo/*.png "$work"/
effects=${SHOW_PACING_EFFECTS:-$(seq -s, 1 116)}
size=${SHOW_PACING_SIZE:-1920x1080}
[[ $size =~ ^[0-9]+x[0-9]+$ ]] || { echo "SHOW_PACING_SIZE: WIDTHxHEIGHT" >&2; exit 2; }
[[ $effects =~ ^[0-9]+(,[0-9]+)*$ ]] || { echo "SHOW_PACING_EFFECTS: a comma-separated list of numbers" >&2; exit 2; }
cat >"$work/pacing.json" <<JSON
{
  "header": { "Seconds": 1, "DisplayOrder": 0, "Stretch": 1, "EffectSpeed": 4, "RepaintBackground": false,
              "ExitMouseMove": false, "ExitMouseButton": false, "ExitKeyboard": true, "ExitESC": true },
  "texts": { "Title": "Pacing", "Effect": [$effects] },
  "items": [ { "file": "sunrise.jpg" }, { "file": "plasma.jpg" }, { "file": "shapes.png" } ]
}
JSON
"$build/tools/showtool" pack "$work/pacing.json" -o "$work/pacing" --player "$build/tools/saver" >/dev/null

export SHOW_PACING_LOG="$work/log" XDG_CONFIG_HOME="$work/config" SHOW_NO_MESSAGE_BOX=1
xvfb-run -a -s "-screen 0 ${size}x24 -nolisten tcp" \
  timeout -s TERM "$seconds" "$work/pacing" /s >/dev/null 2>&1 || true

awk '
  $1 == "first-picture" { printf "time from start to the first picture: %.0f ms\n\n", $2 }
  $1 == "transition" && $3 > 0 {
    id = $2; ratio = $4 / ($3 * 9)
    g = (id <= 22) ? "slides (1-22)" : (id <= 64) ? "unfolds, lines (23-64)" : (id <= 68) ? "line drops (65-68)" : \
        (id <= 70) ? "boxes (69-70)" : (id <= 76) ? "ellipses (71-76)" : (id <= 95) ? "polygons (77-95)" : \
        (id <= 100) ? "random shapes (96-100)" : (id <= 102) ? "sweeps in, out (101-102)" : \
        (id <= 114) ? "zooms (103-114)" : "crossfade, fade (115-116)"
    n[g]++; sum[g] += ratio; real[g] += $4 / 1000; designed[g] += $3 * 0.009
    if (ratio > worst[g]) { worst[g] = ratio; wid[g] = id }
    total++
  }
  END {
    printf "%-26s %5s %8s %8s %6s %6s %s\n", "family", "count", "real s", "design", "mean", "worst", "(effect)"
    for (g in n)
      printf "%-26s %5d %8.2f %8.2f %6.2f %6.2f (%d)\n", g, n[g], real[g] / n[g], designed[g] / n[g], sum[g] / n[g],
             worst[g], wid[g]
    printf "\n%d transitions measured\n", total
  }' "$work/log"
