#!/usr/bin/env bash
# Start to first picture under Xvfb at 1920 x 1080: the saver (a three-picture show with a
# melody, full screen, /s) against a trivial Qt window (bench/qt_window.cpp) in the same
# run, taking turns. Each reports "first-picture MS" (program start to the first paint) in
# the pacing log, counted from the program's start (its libraries loaded) and, in a second
# series, from its launch (SHOW_PACING_LAUNCH: loading included). Prints the medians and the
# ratios.
#
# Then phone photos made here (4032 x 3024, noise over gradients so the codecs work as on a
# photo; never stored): a show of one 12 MP JPEG and one of the same picture as HEIC, from
# launch, in turns with the trivial window and with the decoders' own tools on the same
# files (`djpeg -scale 1/2`, what a 1080p screen needs of the JPEG, and `heif-convert` to
# y4m, the HEIC's decode without a colour conversion). Each photo's line says how far the
# saver is past the window, as a multiple of its tool's time (the goals: 1.2 and 1.1).
#
#   bench/first_picture.sh [BUILD_DIR] [RUNS] [OTHER_SAVER]   (defaults: build/release, 7)
# OTHER_SAVER: a saver executable of another build, measured in the same turns (before and
# after a change); its launch series only means something for a build whose pacing log
# reads SHOW_PACING_LAUNCH (an older one counts from its start there too).
# FIRST_PICTURE_PHOTOS=0 leaves the phone photos out (making the HEIC takes a minute).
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

photos=${FIRST_PICTURE_PHOTOS:-1}
if [[ $photos != 0 ]]; then
  # Noise a few pixels wide over two gradients: detail that costs the codecs what a photo does.
  convert -size 4032x3024 gradient:'#3060a0'-'#e0a040' \( -size 1008x756 xc:gray50 +noise Random -blur 0x1.5 \
    -resize '4032x3024!' \) -compose overlay -composite "$work/photo.ppm"
  cjpeg -quality 92 -outfile "$work/photo.jpg" "$work/photo.ppm"
  heif-enc -q 60 -p preset=fast -o "$work/photo.heic" "$work/photo.jpg" >/dev/null
  for kind in jpg heic; do
    cat >"$work/$kind.json" <<JSON
{
  "header": { "Seconds": 30, "Stretch": 0, "ExitMouseMove": false, "ExitMouseButton": false, "ExitKeyboard": true, "ExitESC": true },
  "texts": { "Title": "Phone photo", "Effect": [1] },
  "items": [ { "file": "photo.$kind" } ]
}
JSON
    "$build/tools/showtool" pack "$work/$kind.json" -o "$work/show-$kind" --player "$build/tools/saver" >/dev/null
    [[ -n $other ]] && "$build/tools/showtool" pack "$work/$kind.json" -o "$work/other-$kind" --player "$other" >/dev/null
  done
fi

cat >"$work/turns.sh" <<SH
#!/usr/bin/env bash
export XDG_CONFIG_HOME="$work/config" SHOW_NO_MESSAGE_BOX=1
turn() { # LOG PROGRAM ARGS...: once from the program's start, once from its launch
  local log=\$1; shift
  SHOW_PACING_LOG="$work/\$log.start" timeout -s TERM 3 "\$@" >/dev/null 2>&1 || true
  SHOW_PACING_LAUNCH=\$(date +%s%N) SHOW_PACING_LOG="$work/\$log.launch" timeout -s TERM 3 "\$@" >/dev/null 2>&1 || true
}
# A photo's turn, from launch: ended as soon as its first picture is logged (20 s at most), so
# a slow decode costs the run only its own time.
photo() { # LOG PROGRAM ARGS...
  local log="$work/\$1.launch"; shift
  local seen=\$(grep -c '^first-picture' "\$log" 2>/dev/null || true)
  SHOW_PACING_LAUNCH=\$(date +%s%N) SHOW_PACING_LOG="\$log" "\$@" >/dev/null 2>&1 &
  local pid=\$! t
  for ((t = 0; t < 800; t++)); do
    sleep 0.025
    [[ \$(grep -c '^first-picture' "\$log" 2>/dev/null || true) -gt \${seen:-0} ]] && break
    kill -0 \$pid 2>/dev/null || break
  done
  kill -TERM \$pid 2>/dev/null || true
  wait \$pid 2>/dev/null || true
}
# A decoder tool's time from launch to exit, in ms, appended to LOG.
tool() { # LOG COMMAND...
  local log="$work/\$1.launch"; shift
  local t0=\$(date +%s%N)
  "\$@" >/dev/null 2>&1
  echo "first-picture \$(( (\$(date +%s%N) - t0) / 1000000 ))" >>"\$log"
}
for i in \$(seq $runs); do
  turn qt "$build/bench/bench_qt_window"
  turn saver "$work/show" /s
  if [[ -n "$other" ]]; then turn other "$work/other" /s; fi
  if [[ $photos != 0 ]]; then
    for kind in jpg heic; do
      photo qt-\$kind "$build/bench/bench_qt_window"
      photo saver-\$kind "$work/show-\$kind" /s
      if [[ -n "$other" ]]; then photo other-\$kind "$work/other-\$kind" /s; fi
    done
    tool djpeg djpeg -scale 1/2 -bmp -outfile "$work/photo.bmp" "$work/photo.jpg"
    tool heif-convert heif-convert "$work/photo.heic" "$work/photo.y4m"
  fi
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

[[ $photos != 0 ]] || exit 0
printf "\nphone photos (4032 x 3024), from launch: the saver past the trivial window, over its tool's time\n"
printf "%-22s %8s %10s %10s %8s\n" "program" "median" "window" "tool" "ratio"
for kind in jpg heic; do
  tool=$([[ $kind == jpg ]] && echo djpeg || echo heif-convert)
  qt=$(median "$work/qt-$kind.launch")
  t=$(median "$work/$tool.launch")
  for name in saver other; do
    [[ -f "$work/$name-$kind.launch" ]] || continue
    m=$(median "$work/$name-$kind.launch")
    printf "%-22s %6.0f ms %7.0f ms %7.0f ms %8.2f\n" "$name, 12 MP $kind" "$m" "$qt" "$t" \
      "$(awk -v a="$m" -v b="$qt" -v c="$t" 'BEGIN { print (a - b) / c }')"
  done
done
