#!/usr/bin/env bash
# Compares the Windows build with the Linux build beside it:
#   scripts/compare_platforms.sh sound LINUX_BUILD WINE_RUNNER SOUND_PRINT.exe WINDOWS_BUNDLE OUT_DIR
#     each build renders the same material through its own bundle (the
#     Windows one under Wine), then the Linux program compares the two files;
#   scripts/compare_platforms.sh moduleinfo LINUX_BUILD WINDOWS_BUNDLE
#     the two bundles' moduleinfo.json are the same, snapshots included.
# Exits 77 (skipped) when there is no Linux build to compare with.
set -euo pipefail

mode=$1 linux_build=$2
linux_bundle="$linux_build/Solenne.vst3"
if [ ! -d "$linux_bundle" ]; then
  echo "skipped: no Linux build at $linux_build to compare with (build it first)"
  exit 77
fi

case "$mode" in
  sound)
    wine_runner=$3 windows_print=$4 windows_bundle=$5 out=$6
    linux_print="$linux_build/tests/solenne/sound_print"
    if [ ! -x "$linux_print" ]; then
      echo "skipped: the Linux build has no $linux_print (build it first)"
      exit 77
    fi
    mkdir -p "$out"
    rm -f "$out/linux.print" "$out/windows.print"
    "$linux_print" render "$linux_bundle" "$out/linux.print"
    "$wine_runner" "$windows_print" render "$windows_bundle" "Z:$out/windows.print"
    "$linux_print" compare "$out/linux.print" "$out/windows.print"
    ;;
  moduleinfo)
    windows_bundle=$3
    diff -u "$linux_bundle/Contents/Resources/moduleinfo.json" "$windows_bundle/Contents/Resources/moduleinfo.json"
    echo "moduleinfo.json: the same factory, classes and snapshots on both platforms"
    ;;
  *)
    echo "usage: $0 sound|moduleinfo LINUX_BUILD ..." >&2
    exit 2
    ;;
esac
