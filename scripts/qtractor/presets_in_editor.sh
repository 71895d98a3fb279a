#!/usr/bin/env bash
# Shows what Solenne's LV2 editor does when a factory preset is chosen in
# Qtractor (Debian 12: Qtractor 0.9.31), next to what Qtractor's own generic
# plug-in form shows, and saves screenshots of both: before the preset, after
# it, and after a value typed into the form (which Qtractor does send to the
# editor).
#
#   scripts/qtractor/presets_in_editor.sh [BUNDLE] [OUT_DIR]
#
# BUNDLE   the LV2 bundle folder (default: build/Solenne.lv2 of this checkout);
#          a copy of it is used, so the folder may be rebuilt meanwhile
# OUT_DIR  where the screenshots go (default: /tmp/solenne-qtractor-presets)
#
# Environment:
#   PRESET     the factory preset to choose (default: "[FP] Slap-Back")
#   SETTLE     seconds to wait after the preset before the "after" shots (3)
#   TRACK_MONITOR  true monitors the track, so that Qtractor runs the
#              plug-in while stopped (default false)
#   CONTROL_VALUE  the PreDelay (ms) typed into the form last (50)
#   KEEP_WORK  1 keeps the private work folder (Qtractor's and JACK's logs)
#
# Everything runs privately: HOME and XDG folders, LV2_PATH with the copy of
# the bundle (and the LV2 vocabulary bundles of lv2-dev), an Xvfb server,
# a JACK server with the dummy backend. Qtractor needs an ALSA sequencer to
# start its engine; where /dev/snd/seq is missing, alsa_seq_standin.c (built
# here) is preloaded into Qtractor to give it an empty MIDI side.
#
# Qtractor is driven as a user would: the session has one audio track with
# Solenne inserted; a double-click on the plug-in opens its editor,
# Properties in its context menu opens the generic form, and the preset is
# chosen from the form's preset list. With no window manager the windows are
# placed side by side by the script.
#
# Needs: qtractor, jackd2, xvfb, xdotool, x11-utils, x11-apps, imagemagick,
# gcc (installed with apt-get when missing and run as root).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
bundle=${1:-$repo/build/Solenne.lv2}
out=${2:-/tmp/solenne-qtractor-presets}
preset=${PRESET:-"[FP] Slap-Back"}
settle=${SETTLE:-3}
# The control step types this PreDelay (ms) into the form.
CONTROL_VALUE=${CONTROL_VALUE:-50}
plugin_uri=https://www.tamsk.audio/lv2/solenne
track_name="Track 1"
# Whether the track is monitored: Qtractor runs a track's plug-ins only
# while it plays or monitors the track.
track_monitor=${TRACK_MONITOR:-false}

say() { printf 'presets_in_editor: %s\n' "$*"; }
die() { printf 'presets_in_editor: %s\n' "$*" >&2; exit 1; }

# --- tools ---------------------------------------------------------------
need=(qtractor:qtractor jackd:jackd2 jack_wait:jackd2 Xvfb:xvfb xdotool:xdotool
      xwininfo:x11-utils xwd:x11-apps convert:imagemagick compare:imagemagick
      gcc:gcc)
missing=()
for pair in "${need[@]}"; do
  command -v "${pair%%:*}" >/dev/null 2>&1 || missing+=("${pair#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
  if [ "$(id -u)" = 0 ]; then
    say "installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null \
      || die "apt-get install ${missing[*]} failed (run apt-get update first?)"
  else
    die "missing packages: ${missing[*]} (apt-get install --no-install-recommends ${missing[*]})"
  fi
fi

for f in manifest.ttl solenne.ttl solenne_dsp.so solenne_ui.so; do
  [ -f "$bundle/$f" ] || die "$bundle/$f is missing (is the build finished?)"
done

# --- private folders and cleanup -----------------------------------------
work=$(mktemp -d /tmp/solenne-qtractor.XXXXXX)
xvfb_pid="" jack_pid="" qtractor_pid=""

stop() {  # stop PID, politely first
  local pid=$1 i
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for i in $(seq 1 30); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

cleanup() {
  local status=$?
  set +e
  # Qtractor asks whether to save the changed session: it is not asked to
  # quit, it is stopped.
  stop "$qtractor_pid"
  stop "$jack_pid"
  stop "$xvfb_pid"
  if [ "${KEEP_WORK:-0}" = 1 ] || [ "$status" != 0 ]; then
    say "work folder kept: $work"
  else
    rm -rf "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
export XDG_CACHE_HOME=$HOME/.cache XDG_STATE_HOME=$HOME/.local/state
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$work/lv2" "$work/session"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# Menu mnemonics and window titles as in English.
export LC_ALL=C.UTF-8 LANG=C.UTF-8

# The copy of the bundle, and the LV2 vocabulary bundles lilv may want.
cp -rL "$bundle" "$work/lv2/Solenne.lv2"
sum16() { sha256sum "$1" | cut -c1-16; }
copied="solenne_dsp.so $(sum16 "$work/lv2/Solenne.lv2/solenne_dsp.so"), solenne_ui.so $(sum16 "$work/lv2/Solenne.lv2/solenne_ui.so")"
if grep -q '"notify"' "$work/lv2/Solenne.lv2/solenne.ttl"; then
  copied+=", with the notify output port"
else
  copied+=", without a notify output port"
fi
if dpkg -L lv2-dev >/dev/null 2>&1; then
  while read -r vocab; do
    ln -s "$vocab" "$work/lv2/"
  done < <(dpkg -L lv2-dev | grep -E '^/usr/lib/lv2/[^/]+\.lv2$')
fi
export LV2_PATH=$work/lv2
grep -q "$plugin_uri" "$work/lv2/Solenne.lv2/manifest.ttl" || die "$plugin_uri is not in the bundle's manifest"

mkdir -p "$out"
rm -f "$out"/*.png "$out/notes.txt"

# --- X server --------------------------------------------------------------
Xvfb -displayfd 3 -screen 0 2480x820x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 200); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.05
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; die "Xvfb did not start"; }
export DISPLAY=":$(head -n 1 "$work/display")"
export XAUTHORITY=/dev/null

# --- JACK --------------------------------------------------------------------
jack_name=solenne-qtractor-$$
JACK_NO_AUDIO_RESERVATION=1 jackd --no-realtime -n "$jack_name" -d dummy -r 48000 -p 1024 \
  >"$work/jackd.log" 2>&1 &
jack_pid=$!
export JACK_DEFAULT_SERVER=$jack_name
jack_wait -s "$jack_name" -w -t 20 >/dev/null 2>&1 || { cat "$work/jackd.log" >&2; die "JACK did not start"; }

# --- the ALSA sequencer ---------------------------------------------------
preload=""
if [ ! -e /dev/snd/seq ]; then
  gcc -shared -fPIC -O2 -Wall -o "$work/alsa_seq_standin.so" "$here/alsa_seq_standin.c" -ldl
  preload=$work/alsa_seq_standin.so
  say "no /dev/snd/seq: Qtractor gets the sequencer stand-in"
fi

# --- the session ------------------------------------------------------------
session=$work/session/solenne.qtr
cat >"$session" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE qtractorSession>
<session version="Qtractor 0.9.31" name="solenne">
 <properties>
  <sample-rate>48000</sample-rate>
  <tempo>120</tempo>
  <ticks-per-beat>960</ticks-per-beat>
  <beats-per-bar>4</beats-per-bar>
  <beat-divisor>2</beat-divisor>
 </properties>
 <devices>
  <audio-engine>
   <audio-bus name="Master" mode="duplex">
    <monitor>false</monitor>
    <channels>2</channels>
    <auto-connect>false</auto-connect>
   </audio-bus>
  </audio-engine>
 </devices>
 <tracks>
  <track name="$track_name" type="audio">
   <properties>
    <input-bus>Master</input-bus>
    <output-bus>Master</output-bus>
   </properties>
   <state>
    <mute>false</mute>
    <solo>false</solo>
    <record>false</record>
    <monitor>$track_monitor</monitor>
    <gain>1</gain>
    <panning>0</panning>
   </state>
   <plugins>
    <plugin type="LV2">
     <filename>$plugin_uri</filename>
     <index>0</index>
     <activated>true</activated>
    </plugin>
   </plugins>
  </track>
 </tracks>
</session>
EOF

# --- helpers for windows --------------------------------------------------
# Visible top-level windows whose title matches a pattern, one id a line.
windows_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }

# Waits (at most $2 seconds) for a window titled $1 that is not among $3
# (ids separated by spaces); prints its id.
wait_new_window() {
  local pattern=$1 seconds=$2 known=" ${3:-} " id i
  for i in $(seq 1 $((seconds * 10))); do
    for id in $(windows_named "$pattern"); do
      case "$known" in *" $id "*) ;; *) echo "$id"; return 0 ;; esac
    done
    sleep 0.1
  done
  return 1
}

# Window position on the screen: sets wx, wy.
window_pos() {
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y)=')"
  wx=$X wy=$Y
}

shot_window() { xwd -silent -id "$1" | convert xwd:- "$2"; }
shot_screen() { xwd -silent -root | convert xwd:- "$1"; }

# --- Qtractor -----------------------------------------------------------------
say "starting Qtractor on $DISPLAY (JACK server $jack_name)"
# Without MIT-SHM Qt's windows show in a read-back of the whole screen too.
QT_X11_NO_MITSHM=1 QT_QPA_PLATFORM=xcb LD_PRELOAD=$preload \
  ALSA_SEQ_STANDIN_LOG=$work/alsa_seq_calls.log \
  qtractor "$session" >"$work/qtractor.log" 2>&1 &
qtractor_pid=$!

main=$(wait_new_window 'solenne\.qtr' 60) || { cat "$work/qtractor.log" >&2; die "Qtractor's window did not show"; }
say "Qtractor's window: $main"

# The plug-in sits in the track's plug-in list, left in the track header:
# with Qtractor's default layout (a new HOME) that is at (178, 179) in the
# main window. The list fills once the session is loaded and the engine runs,
# so the double-click is repeated until the editor shows.
window_pos "$main"
px=$((wx + 178)) py=$((wy + 179))
editor=""
for attempt in $(seq 1 20); do
  sleep 1
  kill -0 "$qtractor_pid" 2>/dev/null || { cat "$work/qtractor.log" >&2; die "Qtractor quit"; }
  xdotool mousemove "$px" "$py" click --repeat 2 --delay 80 1
  if editor=$(wait_new_window "^Solenne - $track_name" 3); then break; fi
  editor=""
done
[ -n "$editor" ] || { shot_screen "$out/failed.png"; die "the plug-in's editor did not open (screen in $out/failed.png)"; }
say "editor window: $editor"
xdotool windowmove "$editor" 1580 0

# The generic form: Properties (mnemonic P) in the plug-in's context menu.
form=""
for attempt in 1 2 3; do
  xdotool mousemove "$px" "$py" click 3
  sleep 0.8
  xdotool key p
  if form=$(wait_new_window "^Solenne - $track_name" 5 "$editor"); then break; fi
  form=""
  xdotool key Escape
done
[ -n "$form" ] || { shot_screen "$out/failed.png"; die "the generic form did not open (screen in $out/failed.png)"; }
say "generic form window: $form"
xdotool windowmove "$form" 1040 0

# Let both paint, then the "before" shots.
xdotool mousemove 10 810
sleep 2
shot_window "$editor" "$out/editor_before.png"
shot_window "$form" "$out/form_before.png"
shot_screen "$out/screen_before.png"

# The preset, from the form's preset list: open the list, type the name (the
# list selects as one types), Return.
window_pos "$form"
chosen=0
for attempt in 1 2 3; do
  xdotool mousemove $((wx + 180)) $((wy + 15)) click 1
  sleep 0.8
  xdotool type --delay 20 "$preset"
  xdotool key Return
  sleep 1
  shot_window "$form" "$work/form_check.png"
  diff=$(compare -metric AE "$out/form_before.png" "$work/form_check.png" null: 2>&1 || true)
  if [ "${diff%% *}" != 0 ] && [ "${diff%% *}" != "" ]; then chosen=1; break; fi
  xdotool key Escape
done
[ "$chosen" = 1 ] || die "choosing \"$preset\" changed nothing in the generic form"
say "chose \"$preset\"; waiting ${settle}s"
xdotool mousemove 10 810
sleep "$settle"

shot_window "$editor" "$out/editor_after.png"
shot_window "$form" "$out/form_after.png"
shot_screen "$out/screen_after.png"

# The control: a value typed into the form, which Qtractor does send to the
# editor as a port event. PreDelay's spin box is at (160, 95) in the form.
xdotool mousemove $((wx + 160)) $((wy + 95)) click --repeat 3 --delay 60 1
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 30 "$CONTROL_VALUE"
xdotool key Return
xdotool mousemove 10 810
sleep "$settle"
shot_window "$editor" "$out/editor_control.png"
shot_window "$form" "$out/form_control.png"
shot_screen "$out/screen_control.png"

# Side by side: the form and the editor as they are placed on the screen;
# before, after the preset and after the control, one above the other. ImageMagick's default font is a PostScript one that
# may be missing: the captions take fontconfig's sans font.
region=1428x602+1040+0
convert "$out/screen_before.png" -crop "$region" +repage "$work/pair_before.png"
convert "$out/screen_after.png" -crop "$region" +repage "$work/pair_after.png"
convert "$out/screen_control.png" -crop "$region" +repage "$work/pair_control.png"
font=$(fc-match -f '%{file}' sans 2>/dev/null || true)
caption() {  # caption IN TEXT OUT
  convert "$1" -background white -gravity north -splice 0x30 \
    ${font:+-font "$font"} -pointsize 18 -fill black -annotate +0+5 "$2" "$3" 2>/dev/null \
    || cp "$1" "$3"
}
caption "$work/pair_before.png" "before: Qtractor's generic form (left), Solenne's editor (right)" "$work/cap_before.png"
caption "$work/pair_after.png" "${settle}s after choosing $preset in the form's preset list" "$work/cap_after.png"
caption "$work/pair_control.png" "then PreDelay $CONTROL_VALUE ms typed into the form (sent to the editor as a port event)" "$work/cap_control.png"
convert "$work/cap_before.png" "$work/cap_after.png" "$work/cap_control.png" -append "$out/before_after.png"

pixels() { { compare -metric AE "$1" "$2" null: 2>&1 || true; } | awk '{print $1}'; }
form_changed=$(pixels "$out/form_before.png" "$out/form_after.png")
editor_changed=$(pixels "$out/editor_before.png" "$out/editor_after.png")
editor_control=$(pixels "$out/editor_after.png" "$out/editor_control.png")

{
  echo "Qtractor $(dpkg-query -W -f '${Version}' qtractor 2>/dev/null), $(date -u '+%Y-%m-%d %H:%M:%S UTC')"
  echo "bundle: $bundle, as copied at the start: $copied"
  echo "preset: $preset, shots ${settle}s after choosing it; track monitored: $track_monitor"
  echo "pixels changed in the generic form: $form_changed"
  echo "pixels changed in the editor:       $editor_changed"
  echo "then PreDelay $CONTROL_VALUE ms typed into the form: pixels changed in the editor: $editor_control"
  if [ -n "$preload" ]; then
    echo "ALSA sequencer: the stand-in; its calls so far: $(tr '\n' ' ' <"$work/alsa_seq_calls.log" 2>/dev/null)"
  fi
} >"$out/notes.txt"
cat "$out/notes.txt"
say "screenshots in $out"
