#!/usr/bin/env bash
# Lays out what the Linux release archive holds, from a build, in FOLDER:
# the VST3 and LV2 bundles, the tool in bin/, install.sh and the licences.
# make dist packs such a folder; make install runs its install.sh.
#   scripts/stage_linux.sh BUILD_DIR FOLDER
set -euo pipefail

build=$1 folder=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
for needed in "$build/Solenne.vst3" "$build/Solenne.lv2" "$build/solenne"; do
  [ -e "$needed" ] || { echo "stage_linux: $needed is missing; build first" >&2; exit 1; }
done
rm -rf "$folder"
mkdir -p "$folder/bin"
cp -R "$build/Solenne.vst3" "$build/Solenne.lv2" "$folder/"
cp "$build/solenne" "$folder/bin/"
cp "$source_dir/packaging/linux/install.sh" "$folder/"
cp "$source_dir/LICENSE" "$source_dir/THIRD-PARTY-NOTICES.md" "$folder/"
