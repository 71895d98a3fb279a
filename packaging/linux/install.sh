#!/bin/sh
# Installs Solenne for the current user, from the folder this script is in:
#   ./install.sh              the VST3 plug-in into ~/.vst3 (where Linux hosts
#                             look), the LV2 plug-in into ~/.lv2 and the
#                             command-line tool into ~/.local/bin
#   ./install.sh --uninstall  removes them again (everything beside
#                             Solenne.lv2 stays, such as presets an LV2 host
#                             saved in bundles of their own), and the folders
#                             they were in when nothing else is left in them
# VST3_DIR, LV2_DIR and BIN_DIR choose other folders.
#
# The factory presets are the plug-in's own program list, which every host
# shows; no preset files are installed beside it (a host that also lists the
# files in the preset folders would show each preset twice). Copies that an
# earlier release installed into VST3_DIR/presets/Tamsk/Solenne go, on
# install and on uninstall: the files with those names and exactly their
# contents, never a preset the user saved.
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
apt_line="sudo apt install libcairo2 libpango-1.0-0 libpangocairo-1.0-0 libxcb1 libxcb-composite0 libxcb-keysyms1 libxcb-xtest0 libsndfile1 libfftw3-single3"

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
# The preset files earlier releases installed: their checksums and names.
old_factory_presets() {
  cat <<'EOF'
19688c5942e3e39d48db1ab7803d0b57f8caa176fe87729ccefb2e08c3af94bf  Ambience 1.vstpreset
1672b7a72f87ca66757d8cbee59d1610cdcd9d5fb8e5a39ad6128b047e547fd6  Ambience 2.vstpreset
7ae31f0e3344cde6986c30492dced6fa28206256bc72b2b3fe815d31bce689af  Bright Hall.vstpreset
f08bd51689acb09f10a3bc200f54d870e77407b9d9a6397fdc3bccfdb9a6ceb4  Chamber.vstpreset
25b9b0f5a42f55866b8656fcd1565cdc452e09c6fcf8d885fe89ce15ac167917  Drum Hall.vstpreset
4593e54ce1f7d458950d6f194b0d69d0a455c54adaa4001935fdba0cfe617cd6  Drum Room.vstpreset
ebaf8b261bbaebc687d5ab9b9528bd1c61200000d862e9146fa685f693f06a40  Plate Wanna-Be.vstpreset
ac0212c5dab40b0d7b0f5666a28ea57128e152006b95105b0b081539311e89e4  Public Restroom.vstpreset
b1051fa739985a2f325da9ad6f90a9489efe9772534c472a2cd007b0bd1df66d  Slap-Back.vstpreset
326cd76581a00383939bce15625ede7af0c72f7ef346c39fecd38d209ea53f6a  State Capitol.vstpreset
2016085e82f110999a0794e73990e8d316a76519a66ccb523dac1ce1d07fe90c  Voice Over 1.vstpreset
f7df2f0aeb52d323c698f196bdf1c5fc129f6c9faf6ed433addfa1b7348d0510  Voice Over 2.vstpreset
5aae5e3c7b501b67557974b29a2e91aac7aeefbcdc8f685477248c53b0a2efd6  Warm Hall.vstpreset
2963f80ac413bd74b09519a2991dc5a6a83bdfa03790287a3718580cec95a901  Wash.vstpreset
EOF
}

# Removes the copies of an earlier release from the preset folder, then the
# folders that leaves empty; says how many went (nothing when none).
remove_old_presets() {
  [ -d "$preset_dir" ] || return 0
  count=0
  # Names hold spaces: each line is "checksum  name".
  while IFS= read -r line; do
    sum=${line%%  *}
    file="$preset_dir/${line#*  }"
    if [ -f "$file" ] && [ ! -L "$file" ] && [ "$(sha256sum <"$file" | cut -d' ' -f1)" = "$sum" ]; then
      rm -f "$file"
      count=$((count + 1))
    fi
  done <<EOF
$(old_factory_presets)
EOF
  for folder in "$preset_dir" "$vst3_dir/presets/Tamsk" "$vst3_dir/presets"; do
    rmdir "$folder" 2>/dev/null || true
  done
  [ "$count" -eq 0 ] || echo "$count factory preset files of an earlier release"
}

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
    old_presets=$(remove_old_presets)
    [ -z "$old_presets" ] || removed="$removed $old_presets,"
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
    for folder in "$vst3_dir" "$lv2_dir" "$bin_dir"; do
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
  [ ! -f "$here/Solenne.lv2/manifest.ttl" ] || [ ! -f "$here/bin/solenne" ]; then
  fail "$here lacks a bundle or the tool; run the install.sh of an unpacked release archive"
fi
check_can_make VST3_DIR "$vst3_dir"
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

mkdir -p "$vst3_dir" "$lv2_dir" "$bin_dir"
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
old_presets=$(remove_old_presets)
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
echo "Solenne installed: $vst3_dir/Solenne.vst3, $lv2_dir/Solenne.lv2, the tool as $bin_dir/solenne (it loads $found)"
[ -z "$old_presets" ] || echo "Removed $old_presets from $preset_dir: the plug-in lists its factory presets itself"
