#!/bin/sh
# Installs Solenne for the current user, from the folder this script is in:
#   ./install.sh              the VST3 plug-in into ~/.vst3 (where Linux hosts
#                             look), the factory presets into
#                             ~/.vst3/presets/Tamsk/Solenne, the LV2 plug-in
#                             into ~/.lv2 and the command-line tool into
#                             ~/.local/bin
#   ./install.sh --uninstall  removes them again (presets you saved beside the
#                             factory ones stay, and so does everything beside
#                             Solenne.lv2, such as presets an LV2 host saved in
#                             bundles of their own), and the folders they were
#                             in when nothing else is left in them
# VST3_DIR, LV2_DIR and BIN_DIR choose other folders.
#
# Beside the tool goes a link, BIN_DIR/Solenne.vst3, to the installed bundle:
# the tool loads the bundle it finds beside itself first, so it finds this one
# whatever VST3_DIR was, without anything kept in the user's shell set-up.
#
# Nothing is copied until every check has passed: the folders are folders, and
# the system has every library the plug-in and the tool need.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${HOME:-}" ] && { [ -z "${VST3_DIR:-}" ] || [ -z "${LV2_DIR:-}" ] || [ -z "${BIN_DIR:-}" ]; }; then
  echo "install.sh: HOME is not set; set VST3_DIR, LV2_DIR and BIN_DIR to the folders to use" >&2
  exit 1
fi
vst3_dir=${VST3_DIR:-"$HOME/.vst3"}
lv2_dir=${LV2_DIR:-"$HOME/.lv2"}
bin_dir=${BIN_DIR:-"$HOME/.local/bin"}
preset_dir="$vst3_dir/presets/Tamsk/Solenne"
module_in_bundle=Contents/x86_64-linux/Solenne.so
lv2_library=Solenne.lv2/solenne_dsp.so
apt_line="sudo apt install libcairo2 libpango-1.0-0 libpangocairo-1.0-0 libxcb1 libxcb-keysyms1 libxcb-xtest0 libsndfile1 libfftw3-single3"

fail() {
  echo "install.sh: $*" >&2
  exit 1
}

# A folder named by VST3_DIR, LV2_DIR or BIN_DIR is a folder, or does not exist yet.
check_not_file() { # VARIABLE PATH
  if [ -e "$2" ] && [ ! -d "$2" ]; then
    fail "$1 $2 is a file, not a folder; nothing was changed"
  fi
}

# ... and can be made and written to: the nearest part of its path that exists
# is a folder we may write into.
check_can_make() { # VARIABLE PATH
  check_not_file "$1" "$2"
  existing=$2
  while [ ! -e "$existing" ] && [ ! -L "$existing" ]; do
    existing=$(dirname "$existing")
  done
  [ -d "$existing" ] || fail "cannot make $1 $2: $existing is not a folder; nothing was changed"
  [ -w "$existing" ] || fail "cannot write into $existing (for $1 $2); nothing was changed"
}

# The libraries that the given programs and modules need and the system lacks,
# one a line.
missing_libraries() { # FILE...
  for file in "$@"; do
    ldd "$file" 2>/dev/null || true
  done | awk '/not found/ { print $1 }' | sort -u
}

case "${1:-}" in
  --uninstall)
    check_not_file VST3_DIR "$vst3_dir"
    check_not_file LV2_DIR "$lv2_dir"
    check_not_file BIN_DIR "$bin_dir"
    removed=""
    if [ -e "$vst3_dir/Solenne.vst3" ] || [ -L "$vst3_dir/Solenne.vst3" ]; then
      rm -rf "$vst3_dir/Solenne.vst3"
      removed="$removed $vst3_dir/Solenne.vst3,"
    fi
    # The LV2 bundle alone: what hosts keep beside it is the user's.
    if [ -e "$lv2_dir/Solenne.lv2" ] || [ -L "$lv2_dir/Solenne.lv2" ]; then
      rm -rf "$lv2_dir/Solenne.lv2"
      removed="$removed $lv2_dir/Solenne.lv2,"
    fi
    presets=0
    for preset in "$here"/presets/*.vstpreset; do
      if [ -f "$preset_dir/$(basename "$preset")" ]; then
        rm -f "$preset_dir/$(basename "$preset")"
        presets=$((presets + 1))
      fi
    done
    [ "$presets" -eq 0 ] || removed="$removed $presets factory presets,"
    if [ -L "$bin_dir/Solenne.vst3" ]; then
      rm -f "$bin_dir/Solenne.vst3"
      removed="$removed the link $bin_dir/Solenne.vst3,"
    fi
    if [ -f "$bin_dir/solenne" ]; then
      rm -f "$bin_dir/solenne"
      removed="$removed $bin_dir/solenne,"
    fi
    if [ -z "$removed" ]; then
      echo "Solenne is not installed in $vst3_dir, $lv2_dir or $bin_dir: nothing to remove"
      exit 0
    fi
    # The folders an install makes go too, when nothing else is in them
    # (rmdir leaves any folder that still holds something).
    for folder in "$preset_dir" "$vst3_dir/presets/Tamsk" "$vst3_dir/presets" "$vst3_dir" "$lv2_dir" "$bin_dir"; do
      rmdir "$folder" 2>/dev/null || true
    done
    echo "Solenne removed:${removed%,}"
    if [ -d "$preset_dir" ]; then
      echo "Your own presets stay in $preset_dir"
    fi
    exit 0
    ;;
  "") ;;
  *)
    echo "usage: $0 [--uninstall]" >&2
    exit 2
    ;;
esac

if [ ! -f "$here/Solenne.vst3/$module_in_bundle" ] || [ ! -f "$here/$lv2_library" ] ||
  [ ! -f "$here/Solenne.lv2/manifest.ttl" ] || [ ! -f "$here/bin/solenne" ] ||
  ! ls "$here"/presets/*.vstpreset >/dev/null 2>&1; then
  fail "$here lacks a bundle, the tool or the presets; run the install.sh of an unpacked release archive"
fi
check_can_make VST3_DIR "$vst3_dir"
check_can_make "the preset folder" "$preset_dir"
check_can_make LV2_DIR "$lv2_dir"
check_can_make BIN_DIR "$bin_dir"

# The plug-ins and the tool use the system's libraries.
missing=$(missing_libraries "$here/Solenne.vst3/$module_in_bundle" "$here/$lv2_library" "$here/bin/solenne")
if [ -n "$missing" ]; then
  {
    echo "install.sh: the system lacks libraries that Solenne needs:"
    echo "$missing" | sed 's/^/  /'
    echo "On Debian or Ubuntu: $apt_line"
    echo "Nothing was installed; run ./install.sh again once they are there."
  } >&2
  exit 1
fi

mkdir -p "$preset_dir" "$lv2_dir" "$bin_dir"
vst3_dir=$(cd "$vst3_dir" && pwd -P)
lv2_dir=$(cd "$lv2_dir" && pwd -P)
bin_dir=$(cd "$bin_dir" && pwd -P)
preset_dir="$vst3_dir/presets/Tamsk/Solenne"

# The new bundle is copied beside the old one, then takes its place.
rm -rf "$vst3_dir/.Solenne.vst3.new"
cp -R "$here/Solenne.vst3" "$vst3_dir/.Solenne.vst3.new"
rm -rf "$vst3_dir/Solenne.vst3"
mv "$vst3_dir/.Solenne.vst3.new" "$vst3_dir/Solenne.vst3"
rm -rf "$lv2_dir/.Solenne.lv2.new"
cp -R "$here/Solenne.lv2" "$lv2_dir/.Solenne.lv2.new"
rm -rf "$lv2_dir/Solenne.lv2"
mv "$lv2_dir/.Solenne.lv2.new" "$lv2_dir/Solenne.lv2"
cp "$here"/presets/*.vstpreset "$preset_dir/"
cp "$here/bin/solenne" "$bin_dir/solenne.new"
chmod 755 "$bin_dir/solenne.new"
mv "$bin_dir/solenne.new" "$bin_dir/solenne"

found="the installed plug-in"
if [ "$bin_dir" = "$vst3_dir" ]; then
  found="the plug-in beside it"
elif [ -e "$bin_dir/Solenne.vst3" ] && [ ! -L "$bin_dir/Solenne.vst3" ]; then
  # Not a link this script made: it stays, and the tool loads it.
  found="$bin_dir/Solenne.vst3, which was there before and stays"
else
  ln -sfn "$vst3_dir/Solenne.vst3" "$bin_dir/Solenne.vst3"
fi
echo "Solenne installed: $vst3_dir/Solenne.vst3, its presets in $preset_dir, $lv2_dir/Solenne.lv2, the tool as $bin_dir/solenne (it loads $found)"
