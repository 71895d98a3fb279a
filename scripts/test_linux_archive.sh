#!/usr/bin/env bash
# Unpacks the Linux release archive and installs it as a user would, into
# folders of its own; the installed tool must load the installed plug-in and
# render with a factory preset, and the uninstall must leave nothing behind
# but a preset the user saved:
#   scripts/test_linux_archive.sh ARCHIVE.tar.gz WORK_DIR
set -euo pipefail

archive=$1 work=$(realpath -m "$2")
fail() {
  echo "FAILED: $*"
  exit 1
}
rm -rf "$work"
mkdir -p "$work/unpacked" "$work/home"
tar -xzf "$archive" -C "$work/unpacked"
folder=$(ls -d "$work"/unpacked/Solenne-*-linux-x86_64)
export HOME="$work/home" VST3_DIR="$work/home/.vst3" BIN_DIR="$work/home/bin"
mkdir -p "$VST3_DIR" "$BIN_DIR"
(cd "$work/home" && find . | LC_ALL=C sort) >"$work/before.txt"

"$folder/install.sh"
[ -f "$VST3_DIR/Solenne.vst3/Contents/x86_64-linux/Solenne.so" ] || fail "the module is not in $VST3_DIR"
count=$(find "$VST3_DIR/presets/Tamsk/Solenne" -name '*.vstpreset' | wc -l)
[ "$count" -eq 14 ] || fail "$count factory presets installed, not 14"
# The installed tool loads the installed bundle and renders with an installed preset.
"$BIN_DIR/solenne" info --plugin "$VST3_DIR/Solenne.vst3" | grep -q "Classes (2)" || fail "the tool cannot load the installed plug-in"
"$BIN_DIR/solenne" ir "$work/wash.wav" --plugin "$VST3_DIR/Solenne.vst3" \
  --preset-file "$VST3_DIR/presets/Tamsk/Solenne/Wash.vstpreset" --length 1 >/dev/null
[ -s "$work/wash.wav" ] || fail "no impulse response rendered with an installed preset"
echo "installed and played: the bundle, $count presets and the tool"

printf 'mine' >"$VST3_DIR/presets/Tamsk/Solenne/My Room.vstpreset"
"$folder/install.sh" --uninstall
[ -f "$VST3_DIR/presets/Tamsk/Solenne/My Room.vstpreset" ] || fail "the uninstall deleted the user's own preset"
rm "$VST3_DIR/presets/Tamsk/Solenne/My Room.vstpreset"
rmdir "$VST3_DIR/presets/Tamsk/Solenne" "$VST3_DIR/presets/Tamsk" "$VST3_DIR/presets"
(cd "$work/home" && find . | LC_ALL=C sort) >"$work/after.txt"
diff -u "$work/before.txt" "$work/after.txt" || fail "files left behind (above)"
echo "uninstalled: nothing left but the user's own preset"
