#!/usr/bin/env bash
# Runs one case of the Ardour suite: Ardour 7's headless Lua session tool
# (ardour7-lua, Dummy audio backend) against the built bundle.
#   run_case.sh CASE BUNDLE SOLENNE_TOOL WORK_DIR
# CASE: scan | presets-fresh | presets-sequence | preset-menu | preset-files | reopen | render | freeze | lv2 |
#       lv2-render | lv2-freeze | tempo
# Each case gets a fresh WORK_DIR/CASE with its own HOME and XDG folders, a
# copy of the bundle in that HOME's ~/.vst3 and the VST3 cache that Ardour's
# scanner writes for it, so the user's own settings are never touched. Every
# Ardour run is under a time limit: a hang fails the case instead of stalling.
# Exits 77 (skipped) only when ardour7-lua is not installed.
set -uo pipefail

case_name=$1
bundle=$2
tool=$3
work=$4/$case_name
# The LV2 bundle is built beside the VST3 one.
lv2_bundle=$(dirname "$bundle")/Solenne.lv2
here=$(cd "$(dirname "$0")" && pwd)
limit=${SOLENNE_ARDOUR_TIME_LIMIT:-120}

if ! command -v ardour7-lua >/dev/null 2>&1; then
  echo "skipped: ardour7-lua is not installed (Debian package ardour)"
  exit 77
fi

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

scanner=""
for candidate in $(dpkg -L ardour 2>/dev/null | grep '/ardour-vst3-scanner$') \
                 /usr/lib/ardour7/ardour-vst3-scanner /usr/lib/*/ardour7/ardour-vst3-scanner; do
  if [ -x "$candidate" ]; then scanner=$candidate; break; fi
done
[ -n "$scanner" ] || fail "Ardour's ardour-vst3-scanner is missing"
[ -f "$bundle/Contents/x86_64-linux/Solenne.so" ] || fail "no built bundle at $bundle"
[ -x "$tool" ] || fail "no solenne tool at $tool"

rm -rf "$work"
mkdir -p "$work/home/.vst3" "$work/config/ardour7/export" "$work/data" "$work/cache"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export SOLENNE_ARDOUR_DIR=$here SOLENNE_ARDOUR_WORK=$work
# A copy, not a link: a rebuild during the run must not invalidate the cache.
# The scanner stamps its cache in whole seconds and Ardour ignores a cache
# older than the module, so the copy is dated a little in the past.
if [ "$case_name" = preset-menu ]; then
  # Installed as users install it (make install runs the same install.sh),
  # over a release that left its preset files in the VST3 preset folder,
  # beside a preset the user saved there.
  old_presets=$here/../fixtures/factory-presets-1.0
  user_presets=$HOME/.vst3/presets/Tamsk/Solenne
  mkdir -p "$user_presets"
  cp "$old_presets"/*.vstpreset "$user_presets/"
  cp "$old_presets/Chamber.vstpreset" "$user_presets/My Chamber.vstpreset"
  bash "$here/../../scripts/stage_linux.sh" "$(dirname "$bundle")" "$work/stage" || fail "cannot lay out the install"
  VST3_DIR=$HOME/.vst3 LV2_DIR=$HOME/.lv2 BIN_DIR=$HOME/.local/bin sh "$work/stage/install.sh" ||
    fail "install.sh failed"
else
  cp -r "$bundle" "$HOME/.vst3/Solenne.vst3"
fi
find "$HOME/.vst3/Solenne.vst3" -exec touch -h -d "@$(($(date +%s) - 10))" {} +
cp "$here"/export/solenne-test.format "$here"/export/solenne-test.preset "$XDG_CONFIG_HOME/ardour7/export/"
mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts"
cp "$here"/scripts/solenne_test_signal.lua "$XDG_CONFIG_HOME/ardour7/scripts/"

# Ardour's scanner loads the module in a process of its own and writes the
# cache where this configuration's Ardour reads it.
scanner_dir=$(dirname "$scanner")
LD_LIBRARY_PATH=$scanner_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} \
  timeout -k 5 60 "$scanner" "$HOME/.vst3/Solenne.vst3" >"$work/scan.log" 2>&1
scan_status=$?
cat "$work/scan.log"
[ $scan_status -eq 0 ] || fail "the VST3 scanner ended with status $scan_status"
compgen -G "$XDG_CACHE_HOME/ardour7/vst/*.v3i" >/dev/null || fail "the VST3 scanner wrote no cache file"
grep -q 'name="Solenne"' "$XDG_CACHE_HOME"/ardour7/vst/*.v3i || fail "the scanner's cache does not list Solenne"

# One Ardour run of a Lua script; passes when the script says so.
#   ardour SCRIPT [PASS]   (PASS reaches the script as SOLENNE_ARDOUR_PASS)
# Ardour 7.3's session tool now and then dies of heap corruption in its own
# export and shutdown code, with no plug-in in the session as well. So a run
# that crashes (a signal, not the time limit) after the script has passed
# stands, with a warning; one that crashes before is repeated, at most twice,
# and every crash is shown. A hang or a failed check is never repeated.
ardour() {
  local script=$1 log=$work/$(basename "$1" .lua)${2:+-$2}.log attempt status started
  export SOLENNE_ARDOUR_PASS=${2:-}
  for attempt in 1 2 3; do
    echo "== ardour7-lua $script $SOLENNE_ARDOUR_PASS (limit ${limit} s, attempt $attempt)"
    started=$SECONDS
    timeout -k 10 "$limit" ardour7-lua "$here/$script" >"$log" 2>&1
    status=$?
    grep -v "^\[ERROR\]: Ignored format .*encoder is not available" "$log"
    echo "== $(basename "$script") ended with status $status after $((SECONDS - started)) s"
    if [ $status -eq 124 ] || [ $status -eq 137 ]; then
      fail "Ardour did not finish $script within $limit s (hung; last lines above)"
    fi
    if grep -qx "SOLENNE-ARDOUR: PASS" "$log"; then
      [ $status -eq 0 ] || echo "WARNING: Ardour crashed on its way out (status $status) after $script passed"
      return 0
    fi
    if [ $status -le 128 ]; then
      fail "$script failed"
    fi
    echo "WARNING: Ardour crashed (status $status) during $script"
  done
  fail "Ardour crashed in each of 3 runs of $script"
}

wavtool() {
  timeout -k 5 120 ardour7-lua "$here/wavtool.lua" "$@" || fail "wavtool $1: $*"
}

# A reference export with Solenne out of the signal path (deactivated), which
# the checks compare the plug-in's sound against. The same heap corruption
# now and then leaves Ardour's own pass-through export with samples that are
# no samples of the test signal (1e22 where the signal stays within 0.25);
# such a reference says nothing of the plug-in and is made again, at most
# twice, each time shown. Exports through Solenne are never repeated.
#   reference_export SCRIPT PASS WAV
reference_export() {
  local attempt
  for attempt in 1 2 3; do
    ardour "$1" "$2"
    if timeout -k 5 120 ardour7-lua "$here/wavtool.lua" plausible "$3" "$(cat "$work/input.frames")"; then
      return 0
    fi
    echo "WARNING: Ardour's export without the plug-in is corrupt (attempt $attempt)"
  done
  fail "Ardour's export without the plug-in was corrupt in each of 3 runs"
}

# A copy of the built LV2 bundle in the private ~/.lv2, first on LV2_PATH
# (then only the system's LV2 specifications), where Ardour finds it by its
# URI: LV2 needs no scanner.
use_lv2() {
  [ -f "$lv2_bundle/manifest.ttl" ] || fail "no built LV2 bundle at $lv2_bundle"
  mkdir -p "$HOME/.lv2"
  cp -r "$lv2_bundle" "$HOME/.lv2/Solenne.lv2"
  export LV2_PATH=$HOME/.lv2:/usr/lib/lv2
}

# The factory presets as our tool writes them: the values each must give.
export_presets() {
  "$tool" presets --plugin "$bundle" --export "$work/presets" >"$work/presets.list" ||
    fail "solenne presets --export failed"
  [ -s "$work/presets.list" ] || fail "solenne presets --export wrote no files"
}

# The export through Solenne. The same heap corruption has been seen once in
# it, with the machine busy: samples of 4e14 from a test signal that peaks at
# 0.25, which no setting of the plug-in comes near (its levels reach +18 dB)
# and which the export made again did not have. An export with a sample
# beyond 100 (40 dB over full scale) is made again, at most twice, each time
# shown; any other export through Solenne, right or wrong, stands and is
# compared with `solenne render` sample for sample.
#   wet_export SCRIPT PASS WAV
wet_export() {
  local attempt
  for attempt in 1 2 3; do
    ardour "$1" "$2"
    if timeout -k 5 120 ardour7-lua "$here/wavtool.lua" bounded "$3" 100; then
      return 0
    fi
    echo "WARNING: Ardour's export through Solenne holds samples no setting of the plug-in gives (attempt $attempt)"
  done
  fail "Ardour's export through Solenne held impossible samples in each of 3 runs"
}

# The dry export rendered by `solenne render` with the settings the case
# recorded, compared with Ardour's export of the same region through Solenne.
compare_with_render() {
  local wet=$work/export/$1.wav dry=$work/export/$2.wav rendered=$work/$1-rendered.wav
  local -a args
  mapfile -t args <"$work/render.args"
  "$tool" render "$dry" "$rendered" --plugin "$bundle" --tail 0 --quiet \
    --block "$(cat "$work/block.frames")" "${args[@]}" || fail "solenne render failed"
  wavtool compare "$wet" "$rendered" 1e-6
}

case $case_name in
  scan)
    ardour scan.lua
    ;;
  presets-fresh | presets-sequence)
    export_presets
    SOLENNE_ARDOUR_MODE=${case_name#presets-} ardour factory_presets.lua
    ;;
  preset-menu)
    export_presets
    sed 's|^.*/\(.*\)\.vstpreset$|[FP] \1|' "$work/presets.list" >"$work/factory.list"
    [ "$(wc -l <"$work/factory.list")" -eq 14 ] || fail "solenne presets lists $(wc -l <"$work/factory.list") factory presets"
    export SOLENNE_ARDOUR_OWN_PRESET="My Chamber"
    ardour preset_menu.lua
    ;;
  preset-files)
    export_presets
    vendor=$("$tool" info --plugin "$bundle" | sed -n 's/^Vendor *//p')
    [ -n "$vendor" ] || fail "solenne info shows no vendor"
    user_presets=$HOME/.vst3/presets/$vendor/Solenne
    mkdir -p "$user_presets"
    cp "$work"/presets/*.vstpreset "$user_presets/"
    sed "s|^$work/presets/|$user_presets/|" "$work/presets.list" >"$work/presets.list.user"
    mv "$work/presets.list.user" "$work/presets.list"
    ardour preset_files.lua
    ;;
  reopen)
    export_presets
    vendor=$("$tool" info --plugin "$bundle" | sed -n 's/^Vendor *//p')
    export SOLENNE_ARDOUR_USER_PRESETS=$HOME/.vst3/presets/$vendor/Solenne
    ardour session_save.lua
    ardour session_reopen.lua check
    ardour session_reopen.lua dry
    compare_with_render reopened reopened-dry
    ;;
  lv2)
    use_lv2
    export_presets
    ardour lv2_plugin.lua save
    ardour lv2_plugin.lua check
    ;;
  lv2-render)
    use_lv2
    export SOLENNE_ARDOUR_FORMAT=lv2
    ardour export_region.lua build
    wet_export export_region.lua wet "$work/export/wet.wav"
    reference_export export_region.lua dry "$work/export/dry.wav"
    wavtool differs "$work/export/wet.wav" "$work/export/dry.wav" "$(cat "$work/input.frames")"
    compare_with_render wet dry
    ;;
  freeze | lv2-freeze)
    if [ "$case_name" = lv2-freeze ]; then
      use_lv2
      export SOLENNE_ARDOUR_FORMAT=lv2
    fi
    ardour freeze_automation.lua build
    wet_export freeze_automation.lua export "$work/export/freeze.wav"
    mapfile -t args <"$work/freeze.args"
    wavtool freeze "$work/export/freeze.wav" "${args[@]}"
    ;;
  tempo)
    use_lv2
    ardour tempo_sync.lua
    ;;
  render)
    ardour export_region.lua build
    wet_export export_region.lua wet "$work/export/wet.wav"
    reference_export export_region.lua dry "$work/export/dry.wav"
    wavtool differs "$work/export/wet.wav" "$work/export/dry.wav" "$(cat "$work/input.frames")"
    compare_with_render wet dry
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "PASSED: $case_name"
