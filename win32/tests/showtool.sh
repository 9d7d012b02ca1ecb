# showtool.exe under Wine, sourced by win32/tests/run (its Wine prefix, $bin, $work, $out,
# $showtool and its pass/fail/wait_end/reg_value helpers):
#   - pack of a folder of PNG (first), JPEG, BMP and GIF pictures onto the saver.scr beside
#     the tool (-o without .scr gets it): the Linux showtool reads every item of it, and
#     under Wine its first slide equals showtool render's first screen pixel for pixel;
#   - a folder with a broken picture, a text that Latin-1 cannot hold, an output folder that
#     cannot be written, a path past 260 characters and a missing saver.scr: refused with a
#     clear message, a status not 0 and nothing written; a folder and pictures named in
#     other scripts pack;
#   - a phone photo this Windows cannot read is left out under --skip-bad with the way to
#     bring it in, and each tool's pack --help says what it does with phone formats;
#   - a photo stored sideways (EXIF orientation 6): --fit writes it upright, and under Wine
#     its slide matches showtool render's;
#   - install and uninstall change and restore the screensaver values of the prefix, in
#     any order of two shows, and leave nothing but the options (removed by --purge);
#   - a folder dropped on the tool is packed beside it and the outcome shown in a message box;
#     a dropped phone folder becomes the show of what Wine can read.
#   - a double click with nothing dropped offers the photo show: Yes writes Photos.scr beside
#     the tool, marked to follow the user's photo folders; `photos -o` writes one with a full
#     HD card painted with GDI.

winpath() { winepath -w "$1" 2>/dev/null | tr -d '\r'; }
tool=$bin/showtool.exe
# Files in $1 other than those listed after it: what a refused pack must not have left.
left_in() {
  local dir=$1
  shift
  (cd "$dir" && find . -mindepth 1 | sort | grep -vxF -f <(printf './%s\n' "$@") || true)
}

folder=$work/Holiday
mkdir -p "$folder"
cp "$work/shapes.png" "$folder/a1.png"
convert -size 320x240 gradient:'#d04020-#2040d0' -quality 90 "$folder/b2.jpg"
convert -size 200x150 gradient:'#20c060-#f0f0f0' -type truecolor "BMP3:$folder/c3.bmp"
convert -size 160x120 gradient:'#ffd000-#400080' "$folder/d4.gif"
holiday=$work/Holiday.scr
# Named without an extension, the show gets the .scr Windows runs it by.
if (cd "$work" && wine "$tool" pack "$(winpath "$folder")" -o Holiday >"$out/showtool-pack.log" 2>&1) &&
  exts=$("$showtool" info "$holiday" --json 2>>"$out/showtool-pack.log" |
    grep -o '"Ext": "[^"]*"' | cut -d'"' -f4 | tr '\n' ' ' | sed 's/ $//') &&
  [ "$exts" = ".png .jpg .bmp .gif" ]; then
  pass "showtool.exe packs a folder onto the saver.scr beside it as Holiday.scr; showtool info reads its 4 items ($exts)"
else
  cat "$out/showtool-pack.log"
  fail "showtool.exe pack of a folder (items: '${exts:-}')"
fi

# One tool on two systems: the Linux pack of the same folder onto the same player is the
# same file, byte for byte.
if "$showtool" pack "$folder" -o "$work/Holiday-linux.scr" --player "$bin/saver.scr" >>"$out/showtool-pack.log" 2>&1 &&
  cmp -s "$holiday" "$work/Holiday-linux.scr"; then
  pass "showtool.exe and the Linux showtool pack the folder into the same bytes"
else
  fail "showtool.exe and the Linux showtool packed the folder differently"
fi

# The first slide of that show under Wine, against the Linux renderer.
if [ -f "$holiday" ] &&
  "$showtool" render "$holiday" --size 1024x768 --slides 1 --time 2 --seed 1 --out "$out/holiday-render" \
    >"$out/holiday-render.log" 2>&1; then
  wine "$holiday" /s >"$out/holiday-show.log" 2>&1 &
  pid=$!
  same=""
  until=$(($(now_ms) + 30000))
  while (($(now_ms) < until)) && kill -0 "$pid" 2>/dev/null; do
    import -window root "$out/holiday-screen.png" 2>/dev/null || true
    if [ "$(compare -metric AE "$out/holiday-screen.png" "$out/holiday-render/screen_0001.png" null: 2>&1 ||
      true)" = "0" ]; then
      same=1
      break
    fi
    sleep 0.1
  done
  xdotool key Escape || true
  wait_end "$pid" 10 || true
  if [ -n "$same" ]; then
    pass "the packed show's first slide under Wine equals showtool render's first screen"
  else
    fail "the packed show's first slide never equalled showtool render's ($out/holiday-screen.png)"
  fi
else
  fail "showtool render of the packed show ($out/holiday-render.log)"
fi

# Names in other scripts: the paths work, the title keeps what Latin-1 holds.
intl=$work/"Été 日本"
mkdir -p "$intl"
cp "$folder/a1.png" "$intl/写真.png"
if (cd "$work" && wine "$tool" pack "$(winpath "$intl")" -o "Ωmega.scr" >"$out/showtool-intl.log" 2>&1) &&
  [ -f "$work/Ωmega.scr" ] && "$showtool" info "$work/Ωmega.scr" | grep -q '"Été ??"'; then
  pass "a folder, picture and show named in other scripts pack (title stored as \"Été ??\")"
else
  cat "$out/showtool-intl.log"
  fail "packing names in other scripts"
fi

# Refusals: $1 what, $2 a text the message must hold, $3 the folder that must stay as it
# was, the files it held after that; the command after --.
refused() {
  local what=$1 expect=$2 dir=$3 status=0
  shift 3
  local keep=()
  while [ "$1" != -- ]; do keep+=("$1"); shift; done
  shift
  "$@" >"$out/showtool-refused.log" 2>&1 || status=$?
  local extra
  extra=$(left_in "$dir" "${keep[@]}")
  if [ "$status" = 0 ]; then
    fail "$what: exit status 0"
  elif ! grep -qF -- "$expect" "$out/showtool-refused.log"; then
    fail "$what: the message does not say '$expect': $(head -3 "$out/showtool-refused.log")"
  elif [ -n "$extra" ]; then
    fail "$what: left behind: $extra"
  else
    pass "$what: refused (status $status): $(grep -m1 'showtool' "$out/showtool-refused.log" | cut -c1-150)"
  fi
}

broken=$work/broken
mkdir -p "$broken"
cp "$folder"/* "$broken/"
head -c 300 "$folder/b2.jpg" >"$broken/b3.jpg"
refused "a folder with a cut-off JPEG" 'b3.jpg' "$broken" a1.png b2.jpg b3.jpg c3.bmp d4.gif -- \
  wine "$tool" pack "$(winpath "$broken")" -o "$(winpath "$broken/out.scr")"

cat >"$broken/show.json" <<'JSON'
{ "texts": { "Title": "Links", "Website": "https://例え.jp" }, "items": [ "a1.png" ] }
JSON
refused "a link that Latin-1 cannot hold" 'U+00FF' "$broken" a1.png b2.jpg b3.jpg c3.bmp d4.gif show.json -- \
  wine "$tool" pack "$(winpath "$broken/show.json")" -o "$(winpath "$broken/out.scr")"

# A phone photo Wine has no codec for, as on a Windows without the HEIF extension.
if command -v heif-enc >/dev/null; then
  phone=$work/phone
  mkdir -p "$phone"
  cp "$folder/a1.png" "$phone/"
  heif-enc -q 80 "$folder/a1.png" -o "$phone/p2.heic" >/dev/null 2>&1
  refused "a HEIC photo without a HEIF codec" 'HEIF Image Extensions' "$phone" a1.png p2.heic -- \
    wine "$tool" pack "$(winpath "$phone")" -o "$(winpath "$phone/out.scr")"
  if wine "$tool" pack "$(winpath "$phone")" -o "$(winpath "$work/phone.scr")" --skip-bad \
    >"$out/showtool-phone.log" 2>&1 &&
    grep -q 'left out 1 picture(s) that cannot be read here: p2.heic\. .*HEVC Video Extensions.*Linux' \
      "$out/showtool-phone.log" &&
    [ "$("$showtool" info "$work/phone.scr" --json | grep -c '"Ext"')" = 1 ]; then
    pass "--skip-bad leaves the HEIC out and says how to bring it in"
  else
    fail "--skip-bad with a HEIC: $(cat "$out/showtool-phone.log")"
  fi
fi
if wine "$tool" pack --help 2>/dev/null | grep -q 'Microsoft Store' &&
  ! wine "$tool" pack --help 2>/dev/null | grep -q 'For a Windows player' &&
  "$showtool" pack --help | grep -q 'For a Windows player.*converted\|converted to JPEG'; then
  pass "each tool's pack --help says what it does with phone formats"
else
  fail "pack --help of showtool.exe or of the Linux showtool tells the wrong tool's story on phone formats"
fi

# --- a photo stored sideways: quarters of four colours, turned upright by EXIF orientation 6 ---
sideways=$work/Sideways
mkdir -p "$sideways"
convert -size 160x120 xc:'#c82020' xc:'#20b040' +append \( -size 160x120 xc:'#2040c8' xc:'#e0d020' +append \) \
  -append -quality 95 "$work/stored.jpg"
# Orientation 6 in an APP1 segment right after the SOI marker: a 26-byte little-endian TIFF block.
{
  printf '\xff\xd8\xff\xe1\x00\x22Exif\x00\x00II*\x00\x08\x00\x00\x00\x01\x00'
  printf '\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00\x00\x00\x00\x00'
  tail -c +3 "$work/stored.jpg"
} >"$sideways/s1.jpg"
# The quarter colours of an upright picture, top-left, top-right, bottom-left, bottom-right.
corners() {
  local w h
  read -r w h < <(identify -format '%w %h\n' "$1")
  convert "$1" -format "%[pixel:p{$((w / 4)),$((h / 4))}] %[pixel:p{$((3 * w / 4)),$((h / 4))}] \
%[pixel:p{$((w / 4)),$((3 * h / 4))}] %[pixel:p{$((3 * w / 4)),$((3 * h / 4))}]" info: 2>/dev/null |
    sed 's/srgb(\([0-9]*\),\([0-9]*\),\([0-9]*\))/\1,\2,\3/g'
}
# Which colour each quarter is nearest: r, g, b or y.
names() { for c in $(corners "$1"); do IFS=, read -r r g b <<<"$c"
  if ((r > 150 && g > 150)); then echo -n y; elif ((r > 150)); then echo -n r; elif ((g > 150)); then echo -n g; else echo -n b; fi; done; }
# Upright, the stored picture's bottom-left quarter (blue) is at the top left.
side=""
if wine "$tool" pack "$(winpath "$sideways")" -o "$(winpath "$work/side-fit.scr")" --fit 160x160 \
  >"$out/showtool-sideways.log" 2>&1 && "$showtool" extract "$work/side-fit.scr" "$work/side-parts" >/dev/null; then
  side="$(identify -format '%wx%h' "$work/side-parts/item-000.jpg") $(names "$work/side-parts/item-000.jpg")"
fi
if [ "$side" = "120x160 bryg" ]; then
  pass "--fit under Wine writes the sideways photo upright (120x160, quarters bryg)"
else
  fail "--fit of a sideways photo under Wine: '$side' (120x160 bryg upright) $(cat "$out/showtool-sideways.log")"
fi

# Its slide under Wine against the Linux renderer: the decoders round differently, the turn
# must not.
if "$showtool" pack "$sideways" -o "$work/Sideways.scr" --player "$bin/saver.scr" >"$out/sideways-pack.log" 2>&1 &&
  "$showtool" render "$work/Sideways.scr" --size 1024x768 --slides 1 --time 2 --seed 1 \
    --out "$out/sideways-render" >"$out/sideways-render.log" 2>&1; then
  wine "$work/Sideways.scr" /s >"$out/sideways-show.log" 2>&1 &
  pid=$!
  differ=""
  until=$(($(now_ms) + 30000))
  while (($(now_ms) < until)) && kill -0 "$pid" 2>/dev/null; do
    import -window root "$out/sideways-screen.png" 2>/dev/null || true
    differ=$(compare -fuzz 6% -metric AE "$out/sideways-screen.png" "$out/sideways-render/screen_0001.png" null: 2>&1 ||
      true)
    [[ "$differ" =~ ^[0-9]+$ ]] && ((differ < 2000)) && break
    sleep 0.1
  done
  xdotool key Escape || true
  wait_end "$pid" 10 || true
  if [[ "$differ" =~ ^[0-9]+$ ]] && ((differ < 2000)); then
    pass "the sideways photo's slide under Wine matches showtool render's ($differ pixels past 6 %)"
  else
    fail "the sideways photo's slide under Wine differs from showtool render's ($differ; $out/sideways-screen.png)"
  fi
else
  fail "pack or render of the sideways photo ($out/sideways-render.log)"
fi

readonly_dir=$work/readonly
mkdir -p "$readonly_dir"
if [ "$(id -u)" = 0 ]; then
  # Permissions do not bind root: a folder that does not exist cannot be written either.
  refused "an output folder that cannot be written" 'cannot create' "$readonly_dir" -- \
    wine "$tool" pack "$(winpath "$folder")" -o "$(winpath "$readonly_dir")\\missing\\out.scr"
else
  chmod 555 "$readonly_dir"
  refused "a read-only output folder" 'cannot create' "$readonly_dir" -- \
    wine "$tool" pack "$(winpath "$folder")" -o "$(winpath "$readonly_dir/out.scr")"
  chmod 755 "$readonly_dir"
fi

deep=$work/$(printf 'a-rather-long-folder-name-%02d/' $(seq 1 10))
mkdir -p "$deep"
cp "$folder/a1.png" "$deep/"
refused "a folder on a path of ${#deep} characters" 'characters long' "$deep" a1.png -- \
  wine "$tool" pack "$(winpath "$deep")" -o "$(winpath "$deep/out.scr")"

lonely=$work/lonely
mkdir -p "$lonely"
cp "$tool" "$lonely/"
refused "showtool.exe without saver.scr beside it" 'saver.scr' "$lonely" showtool.exe -- \
  wine "$lonely/showtool.exe" pack "$(winpath "$folder")" -o "$(winpath "$lonely/out.scr")"

# --- install and uninstall: the prefix's screensaver values change and come back ---
desktop='HKCU\Control Panel\Desktop'
wine reg add "$desktop" /v SCRNSAVE.EXE /t REG_SZ /d 'C:\windows\system32\before.scr' /f >/dev/null 2>&1
wine reg add "$desktop" /v ScreenSaveActive /t REG_SZ /d 0 /f >/dev/null 2>&1
before="$(reg_value "$desktop" SCRNSAVE.EXE) / $(reg_value "$desktop" ScreenSaveActive)"
policy='HKCU\Software\Policies\Microsoft\Windows\Control Panel\Desktop'
wine reg add "$policy" /v SCRNSAVE.EXE /t REG_SZ /d 'C:\windows\system32\policy.scr' /f >/dev/null 2>&1
if wine "$tool" install "$(winpath "$holiday")" >"$out/showtool-install.log" 2>&1; then
  if grep -q 'policy.*policy.scr' "$out/showtool-install.log"; then
    pass "install says that a policy chooses another screensaver"
  else
    fail "install did not mention the policy's screensaver: $(cat "$out/showtool-install.log")"
  fi
  saver=$(reg_value "$desktop" SCRNSAVE.EXE | sed 's/^REG_SZ *//')
  active=$(reg_value "$desktop" ScreenSaveActive)
  copy=$(winepath -u "$saver" 2>/dev/null | tr -d '\r')
  if [ "$active" = "REG_SZ 1" ] && [[ "$saver" != *" "* ]] && [ -n "$copy" ] && cmp -s "$copy" "$holiday"; then
    pass "install copies the show and makes it the screensaver ($saver)"
  else
    fail "install: SCRNSAVE.EXE '$saver' (a copy: ${copy:-none}), ScreenSaveActive '$active'"
  fi
else
  cat "$out/showtool-install.log"
  fail "showtool.exe install"
fi
wine reg delete "$policy" /f >/dev/null 2>&1 || true
if wine "$tool" uninstall Holiday >"$out/showtool-uninstall.log" 2>&1; then
  after="$(reg_value "$desktop" SCRNSAVE.EXE) / $(reg_value "$desktop" ScreenSaveActive)"
  if [ "$after" != "$before" ]; then
    fail "uninstall left '$after' instead of '$before'"
  elif [ -n "${copy:-}" ] && [ -e "$copy" ]; then
    fail "uninstall left the copy $copy"
  else
    pass "uninstall removes the copy and puts back $before"
  fi
else
  cat "$out/showtool-uninstall.log"
  fail "showtool.exe uninstall"
fi

# Shows installed and removed in turn, in the orders a user may take: the user's own
# screensaver is back at the end and nothing is left in %LOCALAPPDATA%; the options stay
# unless --purge.
cp "$holiday" "$work/Second.scr"
mystify='C:\windows\system32\mystify.scr'
localdata=$(winepath -u "$(wine cmd /c echo '%LOCALAPPDATA%' 2>/dev/null | tr -d '\r')" 2>/dev/null | tr -d '\r')/Pavonetrix
options='HKCU\Software\Pavonetrix\Holiday'
wine reg add "$options" /v Seconds /t REG_DWORD /d 9 /f >/dev/null 2>&1
: >"$out/showtool-order.log"
for order in "+Holiday +Second -Holiday -Second" "+Holiday +Second -Second -Holiday" \
  "+Second +Holiday +Second -Holiday -Second" "+Holiday -Holiday +Second -Second"; do
  wine reg add "$desktop" /v SCRNSAVE.EXE /t REG_SZ /d "$mystify" /f >/dev/null 2>&1
  wine reg add "$desktop" /v ScreenSaveActive /t REG_SZ /d 1 /f >/dev/null 2>&1
  ok=1
  for step in $order; do
    if [ "${step:0:1}" = + ]; then
      wine "$tool" install "$(winpath "$work/${step:1}.scr")" >>"$out/showtool-order.log" 2>&1 || ok=
    else
      wine "$tool" uninstall "${step:1}" >>"$out/showtool-order.log" 2>&1 || ok=
    fi
  done
  saver=$(reg_value "$desktop" SCRNSAVE.EXE)
  active=$(reg_value "$desktop" ScreenSaveActive)
  if [ -n "$ok" ] && [ "$saver" = "REG_SZ $mystify" ] && [ "$active" = "REG_SZ 1" ] && [ ! -e "$localdata" ]; then
    pass "$order: the user's screensaver is back ($mystify), nothing left in $localdata"
  else
    tail -20 "$out/showtool-order.log"
    fail "$order: SCRNSAVE.EXE '$saver', ScreenSaveActive '$active'; left: $(ls -A "$localdata" 2>/dev/null | tr '\n' ' ')"
  fi
done
if grep -q 'has the same title "Holiday"' "$out/showtool-order.log" && grep -q -- '--purge' "$out/showtool-order.log" &&
  wine reg query "$options" /v Seconds >/dev/null 2>&1; then
  pass "install names the other show of the same title; uninstall keeps the options and says how to remove them"
else
  fail "same title or kept options not said: $(cat "$out/showtool-order.log")"
fi
wine "$tool" install "$(winpath "$holiday")" >"$out/showtool-purge.log" 2>&1 || true
if wine "$tool" uninstall Holiday --purge >>"$out/showtool-purge.log" 2>&1 && ! wine reg query "$options" >/dev/null 2>&1; then
  pass "uninstall --purge removes the show's options"
else
  fail "uninstall --purge: $(cat "$out/showtool-purge.log")"
fi

# --- a folder dropped on showtool.exe: started with a console of its own, as Explorer does ---
dropped=$work/Dropped
mkdir -p "$dropped"
cp "$folder/a1.png" "$folder/c3.bmp" "$dropped/"
# A phone photo Wine cannot read: left out, the rest still makes the show.
dropped_items=2
if [ -f "${phone:-}/p2.heic" ]; then cp "$phone/p2.heic" "$dropped/"; fi
wine start /wait /unix "$tool" "$(winpath "$dropped")" >"$out/showtool-drop.log" 2>&1 &
pid=$!
if id=$(wait_window '^showtool$' 20); then
  sleep 0.5
  import -window root "$out/showtool-drop-screen.png" 2>/dev/null || true
  xdotool key --window "$id" Return 2>/dev/null || true
fi
if wait_end "$pid" 15 && [ -n "${id:-}" ] &&
  [ "$("$showtool" info "$work/Dropped.scr" --json 2>/dev/null | grep -c '"Ext"')" = "$dropped_items" ]; then
  pass "a folder dropped on showtool.exe becomes Dropped.scr beside it ($dropped_items items of $(ls "$dropped" | tr '\n' ' ')), said in a message box"
else
  fail "dropping a folder on showtool.exe (message box: ${id:-none}; $out/showtool-drop-screen.png)"
fi

# --- the photo show: a double click on showtool.exe (nothing dropped) offers to write it, and
# Yes makes Photos.scr beside the tool, a show marked to follow the user's photo folders ---
photos=$bin/Photos.scr
rm -f "$photos"
wine start /wait /unix "$tool" >"$out/showtool-photos.log" 2>&1 &
pid=$!
offered=
if id=$(wait_window '^showtool$' 20); then
  sleep 0.5
  import -window root "$out/showtool-photos-offer.png" 2>/dev/null || true
  offered=yes
  xdotool key --window "$id" y 2>/dev/null || true
  # The outcome in a second message box, once the show is written.
  for _ in $(seq 300); do [ -f "$photos" ] && break; sleep 0.2; done
  sleep 1
  if id=$(wait_window '^showtool$' 20); then
    sleep 0.5
    import -window root "$out/showtool-photos-ready.png" 2>/dev/null || true
    xdotool key --window "$id" Return 2>/dev/null || true
  fi
fi
if wait_end "$pid" 40 && [ -n "$offered" ] && "$showtool" info "$photos" --json 2>>"$out/showtool-photos.log" |
  grep -q '"FollowsUserPhotos": *true'; then
  pass "a double click on showtool.exe offers the photo show; Yes writes Photos.scr beside it, marked to follow the user's photos"
else
  fail "the photo show from a double click on showtool.exe ($out/showtool-photos-offer.png, $out/showtool-photos-ready.png)"
fi
# And from a command prompt, with its card painted by this Windows' own text renderer.
if wine "$tool" photos -o "$(winpath "$work/Photos2")" >>"$out/showtool-photos.log" 2>&1 &&
  "$showtool" extract "$work/Photos2.scr" "$work/photos-card" >/dev/null 2>&1 &&
  [ "$(identify -format '%wx%h' "$work/photos-card/item-000.png" 2>/dev/null)" = 1920x1080 ]; then
  pass "showtool.exe photos writes Photos2.scr whose card is 1920 x 1080"
else
  fail "showtool.exe photos -o: $(tail -5 "$out/showtool-photos.log")"
fi
cp "$work/photos-card/item-000.png" "$out/photos-card-windows.png" 2>/dev/null || true
rm -f "$photos"
