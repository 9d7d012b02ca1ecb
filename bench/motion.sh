#!/usr/bin/env bash
# A moving picture's real cadence and cost on an X server: a show of three 12 MP JPEG photos
# (the demo's pictures enlarged to 4000 x 3000), fitted, 8-second slides, pan and zoom on
# (stored for the show's title as a user would), full screen at 1920 x 1080 under Xvfb.
# Prints the share of intervals between presented motion frames within 16.7 +- 2 ms (from
# the pacing log's "motion-frame" lines) and the saver's CPU over a minute, in percent of
# one core (/proc/PID/stat). Run it on an otherwise idle machine.
#
#   bench/motion.sh [BUILD_DIR]     (default: build/release)
#   SHOW_PACING_SIZE=3840x2160 bench/motion.sh       a 4K screen
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
size=${SHOW_PACING_SIZE:-1920x1080}
[[ $size =~ ^[0-9]+x[0-9]+$ ]] || { echo "SHOW_PACING_SIZE: WIDTHxHEIGHT" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in sunrise plasma shapes; do
  convert demo/$f.* -resize '4000x3000!' -quality 90 "$work/$f.jpg"
done
cat >"$work/motion.json" <<JSON
{
  "header": { "Seconds": 8, "DisplayOrder": 0, "Stretch": 0, "EffectSpeed": 4, "RepaintBackground": false,
              "ExitMouseMove": false, "ExitMouseButton": false, "ExitKeyboard": true, "ExitESC": true },
  "texts": { "Title": "Motion", "Effect": [1] },
  "items": [ { "file": "sunrise.jpg" }, { "file": "plasma.jpg" }, { "file": "shapes.jpg" } ]
}
JSON
"$build/tools/showtool" pack "$work/motion.json" -o "$work/motion" --player "$build/tools/saver" >/dev/null
mkdir -p "$work/config/Pavonetrix"
echo "PanZoom int 1" >"$work/config/Pavonetrix/Motion.conf"
export SHOW_PACING_LOG="$work/log" XDG_CONFIG_HOME="$work/config" SHOW_NO_MESSAGE_BOX=1
cat >"$work/run" <<'RUN'
#!/usr/bin/env bash
"$1" /s >/dev/null 2>&1 &
pid=$!
sleep 10
read -r -a s < "/proc/$pid/stat"; t0=$((s[13] + s[14])); w0=$(date +%s.%N)
sleep 60
read -r -a s < "/proc/$pid/stat"; t1=$((s[13] + s[14])); w1=$(date +%s.%N)
echo "saver CPU over a minute: $(echo "($t1 - $t0) / $(getconf CLK_TCK) / ($w1 - $w0) * 100" | bc -l | cut -c1-5) % of one core"
kill "$pid"; wait "$pid" 2>/dev/null || true
RUN
chmod +x "$work/run"
xvfb-run -a -s "-screen 0 ${size}x24 -nolisten tcp" "$work/run" "$work/motion"
# Intervals inside one slide's motion only (a slide change is not a frame interval).
awk '$1 == "motion-frame" { if (p && $2 - p < 100) { n++; d = $2 - p; if (d >= 14.7 && d <= 18.7) ok++ } p = $2; next }
     { p = 0 }
     END { if (n) printf "motion frame intervals: %d, within 16.7 +- 2 ms: %.1f %%\n", n, 100 * ok / n
           else print "no motion frames logged (is the pan and zoom option stored?)" }' "$work/log"
