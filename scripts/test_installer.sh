#!/usr/bin/env bash
# Installs Solenne with its Windows installer, silently, in a fresh Wine prefix
# of its own, then checks what a user gets and that the uninstaller takes it
# all away again:
#   scripts/test_installer.sh SETUP.exe SOUND_PRINT.exe BUILT_BUNDLE WORK_DIR
# The installed bundle is loaded through the Windows host library and must
# sound exactly like the built one. Exits 77 (skipped) when there is no
# installer (make dist writes it).
set -euo pipefail

setup=$1 sound_print=$2 built_bundle=$3 work=$4
runner="$(cd "$(dirname "$0")" && pwd)/run_with_wine.sh"
if [ ! -f "$setup" ]; then
  echo "skipped: no installer at $setup (make dist writes it)"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work/home"
# A home of its own, so the prefix's Documents folder is not linked to the
# real user's.
export HOME="$work/home"
prefix="$work/prefix"
wine_binary=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver="$(dirname "$wine_binary")/wineserver"
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
wine() { bash "$runner" "$prefix" "$@"; }
settle() { WINEPREFIX="$prefix" "$wineserver" -w; }
fail() {
  echo "FAILED: $*"
  exit 1
}

wine cmd /c exit
settle
drive="$prefix/drive_c"
user_documents=$(ls -d "$drive"/users/*/Documents | grep -v /Public/ | head -n 1)
bundle="$drive/Program Files/Common Files/VST3/Solenne.vst3"
presets="$user_documents/VST3 Presets/Tamsk/Solenne"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tamsk Solenne'
# Everything outside Wine's own Windows folder.
files() { (cd "$drive" && find . -path ./windows -prune -o -print | LC_ALL=C sort); }
files >"$work/before.txt"

echo "installing: $(basename "$setup") /S"
wine "$setup" /S
settle
[ -f "$bundle/Contents/x86_64-win/Solenne.vst3" ] || fail "the module is not at $bundle/Contents/x86_64-win"
[ -f "$bundle/Contents/Resources/moduleinfo.json" ] || fail "the bundle has no moduleinfo.json"
count=$(find "$presets" -name '*.vstpreset' | wc -l)
[ "$count" -eq 14 ] || fail "$count factory presets in $presets, not 14"
wine reg query "$key" /v UninstallString >"$work/uninstall.txt" 2>/dev/null || fail "no uninstaller registered at $key"
echo "installed: the bundle in Common Files\\VST3, $count presets in Documents\\VST3 Presets\\Tamsk\\Solenne, $(grep -o 'C:.*exe' "$work/uninstall.txt") registered"

# The installed plug-in, loaded as a Windows host loads it, sounds like the built one.
wine "$sound_print" render "C:/Program Files/Common Files/VST3/Solenne.vst3" "Z:$work/installed.print"
wine "$sound_print" render "$built_bundle" "Z:$work/built.print"
wine "$sound_print" compare "Z:$work/built.print" "Z:$work/installed.print" | tail -n 1

# Presets the user saved beside the factory ones survive an uninstall.
uninstaller=$(grep -o 'C:.*\.exe' "$work/uninstall.txt")
printf 'mine' >"$presets/My Room.vstpreset"
echo "uninstalling with a preset of the user's own beside the factory ones"
wine "$uninstaller" /S
settle
[ -f "$presets/My Room.vstpreset" ] || fail "the uninstaller deleted a preset the user saved"
[ "$(find "$presets" -type f | wc -l)" -eq 1 ] || fail "factory presets are left in $presets"
[ ! -e "$bundle" ] || fail "the bundle is still installed"

echo "installing and uninstalling again: nothing may be left behind"
rm -f "$presets/My Room.vstpreset"
rmdir "$presets" "$(dirname "$presets")" "$(dirname "$(dirname "$presets")")"
wine "$setup" /S
settle
wine "$uninstaller" /S
settle
# The uninstaller runs from a copy of itself in the user's Temp folder, which
# Windows deletes at the next start (a restart of the prefix here); its empty
# folder stays there, for Windows to clear like any other in Temp.
wine wineboot --restart >/dev/null 2>&1 || true
settle
leftovers=$(find "$drive"/users/*/Temp -mindepth 1 -path '*/~nsu*.tmp*' ! -type d)
[ -z "$leftovers" ] || fail "the uninstaller left files in Temp: $leftovers"
find "$drive"/users/*/Temp -mindepth 1 -maxdepth 1 -type d -name '~nsu*.tmp' -empty -delete
files >"$work/after.txt"
diff -u "$work/before.txt" "$work/after.txt" || fail "files left behind (above)"
if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstaller left $key"; fi
if grep -il solenne "$prefix"/*.reg; then fail "the registry still mentions Solenne (files above)"; fi
echo "uninstalled: no file, folder or registry entry left"
