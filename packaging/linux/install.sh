#!/bin/sh
# Installs Solenne for the current user, from the folder this script is in:
#   ./install.sh              the plug-in into ~/.vst3 (where Linux hosts
#                             look), the factory presets into
#                             ~/.vst3/presets/Tamsk/Solenne and the
#                             command-line tool into ~/.local/bin
#   ./install.sh --uninstall  removes them again (presets you saved beside the
#                             factory ones stay)
# VST3_DIR and BIN_DIR choose other folders.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
vst3_dir=${VST3_DIR:-"$HOME/.vst3"}
bin_dir=${BIN_DIR:-"$HOME/.local/bin"}
preset_dir="$vst3_dir/presets/Tamsk/Solenne"

case "${1:-}" in
  --uninstall)
    rm -rf "$vst3_dir/Solenne.vst3"
    for preset in "$here"/presets/*.vstpreset; do
      rm -f "$preset_dir/$(basename "$preset")"
    done
    rmdir "$preset_dir" "$vst3_dir/presets/Tamsk" "$vst3_dir/presets" 2>/dev/null || true
    rm -f "$bin_dir/solenne"
    echo "Solenne removed from $vst3_dir and $bin_dir"
    exit 0
    ;;
  "") ;;
  *)
    echo "usage: $0 [--uninstall]" >&2
    exit 2
    ;;
esac

mkdir -p "$vst3_dir" "$preset_dir" "$bin_dir"
# The new bundle is copied beside the old one, then takes its place.
rm -rf "$vst3_dir/.Solenne.vst3.new"
cp -R "$here/Solenne.vst3" "$vst3_dir/.Solenne.vst3.new"
rm -rf "$vst3_dir/Solenne.vst3"
mv "$vst3_dir/.Solenne.vst3.new" "$vst3_dir/Solenne.vst3"
cp "$here"/presets/*.vstpreset "$preset_dir/"
cp "$here/bin/solenne" "$bin_dir/solenne.new"
chmod 755 "$bin_dir/solenne.new"
mv "$bin_dir/solenne.new" "$bin_dir/solenne"
echo "Solenne installed: $vst3_dir/Solenne.vst3, its presets in $preset_dir, the tool as $bin_dir/solenne"

# The plug-in and the tool use the system's libraries; name any that are missing.
missing=$( (ldd "$vst3_dir/Solenne.vst3/Contents/x86_64-linux/Solenne.so"; ldd "$bin_dir/solenne") 2>/dev/null |
  awk '/not found/ { print $1 }' | sort -u | tr '\n' ' ')
if [ -n "$missing" ]; then
  echo "These libraries are missing: $missing"
  echo "On Debian or Ubuntu: sudo apt install libcairo2 libpango-1.0-0 libpangocairo-1.0-0 libxcb1 libxcb-keysyms1 libxcb-xtest0 libsndfile1 libfftw3-single3"
fi
