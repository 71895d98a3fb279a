#!/usr/bin/env bash
# Unpacks the Linux release archive and installs it as a user would, into
# folders of its own; the installed tool must load the installed plug-in by
# itself and render with a factory preset, an LV2 host must find and run the
# installed LV2 plug-in, no preset files may be installed and the copies an
# earlier release installed must go, and the uninstall must leave nothing
# behind but the presets the user saved (in the VST3 preset folder, and
# beside the LV2 bundle in a bundle of their own). Then install.sh on bad folders, on a
# system that lacks a library and with nothing to remove: each case says what
# is wrong and changes nothing.
#   scripts/test_linux_archive.sh ARCHIVE.tar.gz WORK_DIR
set -euo pipefail

archive=$1 work=$(realpath -m "$2")
# The preset files Solenne 1.0 installed, as it installed them.
old_presets=$(cd "$(dirname "$0")/../tests/fixtures/factory-presets-1.0" && pwd)
fail() {
  echo "FAILED: $*"
  exit 1
}
listing() { # FOLDER: every path in it, with the contents of its files
  (cd "$1" && find . | LC_ALL=C sort && find . -type f -exec md5sum {} + | LC_ALL=C sort -k 2)
}
# The bundle `solenne info` loads when given no --plugin, with no VST3_DIR set.
loaded_bundle() { # TOOL
  { env -u VST3_DIR "$1" info || true; } | sed -n 's|^Module   \(.*\)/Contents/x86_64-linux/Solenne\.so$|\1|p'
}

rm -rf "$work"
mkdir -p "$work/unpacked" "$work/home"
tar -xzf "$archive" -C "$work/unpacked"
folder=$(ls -d "$work"/unpacked/Solenne-*-linux-x86_64)

# The tool in the unpacked archive loads the bundle beside it.
[ "$(loaded_bundle "$folder/bin/solenne")" = "$folder/Solenne.vst3" ] ||
  fail "the unpacked tool does not load the unpacked bundle"

# A VST3_DIR and an LV2_DIR of the user's own, where no host or tool looks
# unless told; the user's other plug-ins and programs are there already.
export HOME="$work/home" VST3_DIR="$work/home/plugins" LV2_DIR="$work/home/lv2" BIN_DIR="$work/home/bin"
mkdir -p "$VST3_DIR/Other.vst3" "$LV2_DIR/Other.lv2" "$BIN_DIR"
printf 'other' >"$VST3_DIR/Other.vst3/module"
echo '@prefix lv2: <http://lv2plug.in/ns/lv2core#> .' >"$LV2_DIR/Other.lv2/manifest.ttl"
printf 'other' >"$BIN_DIR/other-tool"
listing "$work/home" >"$work/before.txt"

# Solenne 1.0 was installed here: its preset files are in the preset folder,
# beside one the user saved and one the user changed under a factory name.
user_presets="$VST3_DIR/presets/Tamsk/Solenne"
mkdir -p "$user_presets"
cp "$old_presets"/*.vstpreset "$user_presets/"
printf 'mine' >"$user_presets/My Room.vstpreset"
printf 'changed' >"$user_presets/Wash.vstpreset"

said=$("$folder/install.sh")
echo "$said"
grep -qF "Removed 13 factory preset files of an earlier release from $user_presets" <<<"$said" ||
  fail "install.sh does not say it removed the 13 unchanged old preset files"
"$folder/install.sh" >/dev/null # again, over the first
[ -f "$VST3_DIR/Solenne.vst3/Contents/x86_64-linux/Solenne.so" ] || fail "the module is not in $VST3_DIR"
[ ! -e "$VST3_DIR/Solenne.vst3/Solenne.vst3" ] || fail "the second install put a link inside the bundle"
left=$(cd "$user_presets" && ls | LC_ALL=C sort | tr '\n' '|')
[ "$left" = "My Room.vstpreset|Wash.vstpreset|" ] || fail "the preset folder holds '$left', not the user's two files"
[ "$(cat "$user_presets/Wash.vstpreset")" = changed ] || fail "the user's changed Wash.vstpreset was touched"
rm "$user_presets/Wash.vstpreset"
# The installed tool finds the installed bundle by itself, never the build that
# made it (which exists while this runs).
loaded=$(loaded_bundle "$BIN_DIR/solenne")
[ "$loaded" = "$VST3_DIR/Solenne.vst3" ] || fail "the installed tool loads '$loaded', not $VST3_DIR/Solenne.vst3"
# ... and loads the installed bundle and renders with a factory preset.
grep -q "Classes (2)" <<<"$("$BIN_DIR/solenne" info --plugin "$VST3_DIR/Solenne.vst3")" || fail "the tool cannot load the installed plug-in"
"$BIN_DIR/solenne" ir "$work/wash.wav" --plugin "$VST3_DIR/Solenne.vst3" --preset "[FP] Wash" --length 1 >/dev/null
[ -s "$work/wash.wav" ] || fail "no impulse response rendered with a factory preset"
# An LV2 host that looks in LV2_DIR finds the LV2 plug-in and runs it.
[ -f "$LV2_DIR/Solenne.lv2/solenne_dsp.so" ] || fail "the LV2 library is not in $LV2_DIR/Solenne.lv2"
uri=https://www.tamsk.audio/lv2/solenne
LV2_PATH="$LV2_DIR" lv2ls | grep -qx "$uri" || fail "lilv does not find $uri in $LV2_DIR"
LV2_PATH="$LV2_DIR" lv2apply -i "$work/wash.wav" -o "$work/wash-lv2.wav" "$uri" ||
  fail "lv2apply cannot run the installed LV2 plug-in"
[ -s "$work/wash-lv2.wav" ] || fail "nothing rendered through the installed LV2 plug-in"
echo "installed and played: the bundle and the tool, which finds the bundle itself; the LV2 plug-in; the old preset files gone, the user's kept"

# Solenne 1.0's preset files put back (its install.sh run again): the
# uninstall takes them away too, and keeps the user's.
cp "$old_presets"/*.vstpreset "$user_presets/"
# Where LV2 hosts save a user's presets: a bundle of its own beside the plug-in's.
mkdir -p "$LV2_DIR/solenne-user-presets.lv2"
printf 'mine' >"$LV2_DIR/solenne-user-presets.lv2/manifest.ttl"
said=$("$folder/install.sh" --uninstall)
echo "$said"
grep -qF "14 factory preset files of an earlier release" <<<"$said" || fail "the uninstall does not say it removed the old preset files"
left=$(cd "$user_presets" && ls | tr '\n' '|')
[ "$left" = "My Room.vstpreset|" ] || fail "after the uninstall the preset folder holds '$left'"
[ -f "$LV2_DIR/solenne-user-presets.lv2/manifest.ttl" ] || fail "the uninstall deleted the user's LV2 presets"
[ ! -e "$LV2_DIR/Solenne.lv2" ] || fail "the uninstall left $LV2_DIR/Solenne.lv2"
rm "$VST3_DIR/presets/Tamsk/Solenne/My Room.vstpreset"
rmdir "$VST3_DIR/presets/Tamsk/Solenne" "$VST3_DIR/presets/Tamsk" "$VST3_DIR/presets"
rm -r "$LV2_DIR/solenne-user-presets.lv2"
listing "$work/home" >"$work/after.txt"
diff -u "$work/before.txt" "$work/after.txt" || fail "files left behind (above)"
echo "uninstalled: nothing left but the user's own presets"

# Into the default folders under a HOME that has neither yet: the tool finds
# the bundle, and the uninstall takes away the folders the install made.
export HOME="$work/fresh"
unset VST3_DIR LV2_DIR BIN_DIR
mkdir -p "$HOME/.local"
listing "$HOME" >"$work/before.txt"
"$folder/install.sh" >/dev/null
loaded=$(loaded_bundle "$HOME/.local/bin/solenne")
[ "$loaded" = "$HOME/.vst3/Solenne.vst3" ] || fail "the tool installed by default loads '$loaded'"
[ -f "$HOME/.lv2/Solenne.lv2/manifest.ttl" ] || fail "the LV2 plug-in is not in ~/.lv2 by default"
"$folder/install.sh" --uninstall >/dev/null
listing "$HOME" >"$work/after.txt"
diff -u "$work/before.txt" "$work/after.txt" || fail "the default install left these behind (above)"
echo "installed into and removed from the default folders, empty folders too"

# An archive whose tool needs a library the system lacks: its name in the tool
# is changed to one of the same length that no system has.
cp -R "$folder" "$work/lacking"
perl -pi -e 's/libsndfile\.so\.1\0/libmissing.so.1\0/g' "$work/lacking/bin/solenne"
grep -q "libmissing.so.1 => not found" <<<"$(ldd "$work/lacking/bin/solenne")" ||
  fail "could not make a tool that lacks a library"

# Each case runs in a folder of its own with relative VST3_DIR, LV2_DIR and
# BIN_DIR, and must leave that folder as it found it.
#   what | set-up | VST3_DIR | LV2_DIR | BIN_DIR | install.sh | argument | exit status | what it says (;; between lines)
cases=(
  "VST3_DIR is a file|printf mine >plugins|plugins|lv2|bin|$folder||1|VST3_DIR plugins is a file, not a folder"
  "LV2_DIR is a file|printf mine >lv2|plugins|lv2|bin|$folder||1|LV2_DIR lv2 is a file, not a folder"
  "BIN_DIR is a file|printf mine >bin|plugins|lv2|bin|$folder||1|BIN_DIR bin is a file, not a folder"
  "uninstall with VST3_DIR a file|printf mine >plugins|plugins|lv2|bin|$folder|--uninstall|1|VST3_DIR plugins is a file, not a folder"
  "uninstall with LV2_DIR a file|printf mine >lv2|plugins|lv2|bin|$folder|--uninstall|1|LV2_DIR lv2 is a file, not a folder"
  "VST3_DIR inside a file|printf mine >f|f/vst3|lv2|bin|$folder||1|cannot make VST3_DIR f/vst3: f is not a folder"
  "LV2_DIR inside a file|printf mine >f|plugins|f/lv2|bin|$folder||1|cannot make LV2_DIR f/lv2: f is not a folder"
  "a library is missing||plugins|lv2|bin|$work/lacking||1|libmissing.so.1;;sudo apt install;;Nothing was installed"
  "uninstall with nothing installed||plugins|lv2|bin|$folder|--uninstall|0|Solenne is not installed in plugins, lv2 or bin: nothing to remove"
  "uninstall from empty folders|mkdir plugins lv2 bin|plugins|lv2|bin|$folder|--uninstall|0|nothing to remove"
  "an unknown argument||plugins|lv2|bin|$folder|--remove|2|usage:"
)
n=0
for row in "${cases[@]}"; do
  IFS='|' read -r what setup vst3 lv2 bin installer argument status says <<<"$row"
  n=$((n + 1))
  dir="$work/cases/$n"
  mkdir -p "$dir/home"
  (cd "$dir" && eval "$setup")
  listing "$dir" >"$work/before.txt"
  set +e
  output=$(cd "$dir" && HOME="$dir/home" VST3_DIR="$vst3" LV2_DIR="$lv2" BIN_DIR="$bin" "$installer/install.sh" ${argument:+"$argument"} 2>&1)
  got=$?
  set -e
  [ "$got" -eq "$status" ] || fail "$what: exit status $got, not $status; it says: $output"
  while IFS= read -r line; do
    grep -qF -- "$line" <<<"$output" || fail "$what: does not say '$line'; it says: $output"
  done <<<"${says//;;/$'\n'}"
  listing "$dir" >"$work/after.txt"
  diff -u "$work/before.txt" "$work/after.txt" || fail "$what: changed the folder (above)"
done
echo "install.sh: $n cases of bad folders, a missing library and nothing to remove say so and change nothing"
