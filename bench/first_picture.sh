#!/usr/bin/env bash
# Start to first picture under Xvfb at 1920 x 1080: the saver (a three-picture show with a
# melody, full screen, /s) against a trivial Qt window (bench/qt_window.cpp) in the same
# run, taking turns. Each reports "first-picture MS" (program start to the first paint) in
# the pacing log, counted from the program's start (its libraries loaded) and, in a second
# series, from its launch (SHOW_PACING_LAUNCH: loading included). Prints the medians and the
# ratios.
#
#   bench/first_picture.sh [BUILD_DIR] [RUNS] [OTHER_SAVER]   (defaults: build/release, 7)
# OTHER_SAVER: a saver executable of another build, measured in the same turns (before and
# after a change); its launch series only means something for a build whose pacing log
# reads SHOW_PACING_LAUNCH (an older one counts from its start there too).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-7}
other=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp demo/*.jpg demo/*.png demo/*.wav "$work"/
cat >"$work/first.json" <<JSON
{
  "header": { "Seconds": 5, "Stretch": 0, "EffectSpeed": 4, "ExitMouseMove": false, "ExitMouseButton": false,
              "ExitKeyboard": true, "ExitESC": true },
  "texts": { "Title": "First picture", "Effect": [1] },
  "items": [ { "file": "sunrise.jpg" }, { "file": "plasma.jpg" }, { "file": "shapes.png" } ],
  "melodies": [ "chime.wav" ]
}
JSON
"$build/tools/showtool" pack "$work/first.json" -o "$work/show" --player "$build/tools/saver" >/dev/null
[[ -n $other ]] && "$build/tools/showtool" pack "$work/first.json" -o "$work/other" --player "$other" >/dev/null

cat >"$work/turns.sh" <<SH
#!/usr/bin/env bash
export XDG_CONFIG_HOME="$work/config" SHOW_NO_MESSAGE_BOX=1
turn() { # LOG PROGRAM ARGS...: once from the program's start, once from its launch
  local log=\$1; shift
  SHOW_PACING_LOG="$work/\$log.start" timeout -s TERM 3 "\$@" >/dev/null 2>&1 || true
  SHOW_PACING_LAUNCH=\$(date +%s%N) SHOW_PACING_LOG="$work/\$log.launch" timeout -s TERM 3 "\$@" >/dev/null 2>&1 || true
}
for i in \$(seq $runs); do
  turn qt "$build/bench/bench_qt_window"
  turn saver "$work/show" /s
  if [[ -n "$other" ]]; then turn other "$work/other" /s; fi
done
SH
chmod +x "$work/turns.sh"
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$work/turns.sh"

median() { awk '$1 == "first-picture" { print $2 }' "$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for from in start launch; do
  qt=$(median "$work/qt.$from")
  printf "\nfrom the program's %s\n%-22s %8s %8s\n" "$from" "program" "median" "ratio"
  printf "%-22s %6.0f ms %8s\n" "trivial Qt window" "$qt" "1.00"
  for name in saver other; do
    [[ -f "$work/$name.$from" ]] || continue
    m=$(median "$work/$name.$from")
    printf "%-22s %6.0f ms %8.2f\n" "$name" "$m" "$(awk -v a="$m" -v b="$qt" 'BEGIN { print a / b }')"
  done
done
