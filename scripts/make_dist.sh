#!/usr/bin/env bash
# Writes the release archives into OUT_DIR from the two builds:
#   scripts/make_dist.sh LINUX_BUILD WINDOWS_BUILD OUT_DIR
#   Solenne-<version>-linux-x86_64.tar.gz  the VST3 bundle, the LV2 bundle,
#                                          the tool and an install script
#   Solenne-<version>-win64-setup.exe      the installer (NSIS)
#   solenne_<version>-1_amd64.deb          the Debian package (make_deb.sh)
# The version is the one the module reports. Each file is written under a
# temporary name and renamed when complete.
set -euo pipefail

linux_build=$1 windows_build=$2 out=$3
source_dir=$(cd "$(dirname "$0")/.." && pwd)
linux_bundle="$linux_build/Solenne.vst3"
windows_bundle="$windows_build/Solenne.vst3"

version_of() {
  sed -n 's/^  "Version": "\(.*\)",$/\1/p' "$1/Contents/Resources/moduleinfo.json"
}
version=$(version_of "$linux_bundle")
windows_version=$(version_of "$windows_bundle")
if [ -z "$version" ] || [ "$version" != "$windows_version" ]; then
  echo "make_dist: the Linux module says version '$version', the Windows module '$windows_version'" >&2
  exit 1
fi

mkdir -p "$out"
staging=$(mktemp -d "$out/.staging.XXXXXX")
trap 'rm -rf "$staging"' EXIT

# The factory presets, as the plug-in itself writes them, for the Windows
# installer: Windows hosts' preset browsers are built around preset files.
# (On Linux the plug-in's program list is all hosts need.)
"$linux_build/solenne" presets --export "$staging/presets" >/dev/null

# Linux: one folder in a reproducible archive.
name="Solenne-$version-linux-x86_64"
folder="$staging/$name"
bash "$source_dir/scripts/stage_linux.sh" "$linux_build" "$folder"
tar --sort=name --mtime="@0" --owner=0 --group=0 --numeric-owner -C "$staging" -czf "$staging/$name.tar.gz" "$name"
mv "$staging/$name.tar.gz" "$out/$name.tar.gz"
deb=$(bash "$source_dir/scripts/make_deb.sh" "$linux_build" "$out")

# Windows: the installer. Its licence page and notices get Windows line ends.
docs="$staging/docs"
mkdir -p "$docs"
sed 's/$/\r/' "$source_dir/LICENSE" >"$docs/LICENSE.txt"
sed 's/$/\r/' "$source_dir/THIRD-PARTY-NOTICES.md" >"$docs/THIRD-PARTY-NOTICES.txt"
: >"$staging/preset_files.nsh"
: >"$staging/preset_deletes.nsh"
for preset in "$staging"/presets/*.vstpreset; do
  file=$(basename "$preset")
  echo "File \"$preset\"" >>"$staging/preset_files.nsh"
  echo "Delete \"\$DOCUMENTS\\VST3 Presets\\Tamsk\\Solenne\\$file\"" >>"$staging/preset_deletes.nsh"
done
setup="Solenne-$version-win64-setup.exe"
makensis -V2 -NOCD \
  "-DVERSION=$version" "-DBUNDLE=$windows_bundle" "-DDOCS=$docs" \
  "-DPRESET_FILES=$staging/preset_files.nsh" "-DPRESET_DELETES=$staging/preset_deletes.nsh" \
  "-DOUTFILE=$staging/$setup" "$source_dir/packaging/windows/Solenne.nsi"
mv "$staging/$setup" "$out/$setup"

echo "make_dist: $out/$name.tar.gz, ${deb#make_deb: }, $out/$setup"
