#!/usr/bin/env bash
# Writes the Debian package of Solenne into OUT_DIR from the Linux build:
#   scripts/make_deb.sh LINUX_BUILD OUT_DIR
#   solenne_<version>-<revision>_amd64.deb  the VST3 bundle in /usr/lib/vst3,
#       the LV2 bundle in /usr/lib/lv2, the tool in /usr/bin with its manual
#       page, the copyright and the changelog in /usr/share/doc/solenne
# Built with Debian's own tools from packaging/debian/: dpkg-shlibdeps works
# out the library dependencies from the binaries, dpkg-gencontrol writes the
# control file from packaging/debian/control and the changelog's latest entry,
# dpkg-deb packs it. The changelog's version must be the module's with a
# Debian revision; its date dates every file, so the same build gives the same
# package. The file is written under a temporary name and renamed when
# complete. make_dist.sh runs this; `make deb` runs it on the Linux build alone.
set -euo pipefail

build=$1 out=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
debian="$source_dir/packaging/debian"
fail() {
  echo "make_deb: $*" >&2
  exit 1
}
for needed in "$build/Solenne.vst3/Contents/Resources/moduleinfo.json" "$build/Solenne.vst3/Contents/x86_64-linux/Solenne.so" \
  "$build/Solenne.lv2/manifest.ttl" "$build/solenne"; do
  [ -e "$needed" ] || fail "$needed is missing; build first"
done

version=$(sed -n 's/^  "Version": "\(.*\)",$/\1/p' "$build/Solenne.vst3/Contents/Resources/moduleinfo.json")
package_version=$(dpkg-parsechangelog -l "$debian/changelog" -S Version)
[ "${package_version%-*}" = "$version" ] && [ "$package_version" != "$version" ] ||
  fail "packaging/debian/changelog's latest entry is $package_version, the module is $version: add an entry for $version-1"
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$debian/changelog" -S Timestamp)
name="solenne_${package_version}_amd64.deb"

mkdir -p "$out"
staging=$(mktemp -d "$out/.deb-staging.XXXXXX")
trap 'rm -rf "$staging"' EXIT
umask 022

# The package's files, in the layout dpkg-shlibdeps and dpkg-gencontrol expect.
root="$staging/debian/solenne"
mkdir -p "$root/DEBIAN" "$root/usr/lib/vst3" "$root/usr/lib/lv2" "$root/usr/bin" "$root/usr/share/man/man1" "$root/usr/share/doc/solenne"
cp -R "$build/Solenne.vst3" "$root/usr/lib/vst3/"
cp -R "$build/Solenne.lv2" "$root/usr/lib/lv2/"
cp "$build/solenne" "$root/usr/bin/"
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/bin/solenne"
# The symbols only a debugger reads go, as Debian's packages do it; the
# symbols hosts look up stay.
mapfile -t libraries < <(find "$root" -name '*.so' -type f | LC_ALL=C sort)
strip --remove-section=.comment --remove-section=.note --strip-unneeded "${libraries[@]}"
strip --remove-section=.comment --remove-section=.note "$root/usr/bin/solenne"

date=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)
sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$date/g" "$source_dir/packaging/linux/solenne.1" |
  gzip -9n >"$root/usr/share/man/man1/solenne.1.gz"
cp "$debian/copyright" "$root/usr/share/doc/solenne/copyright"
gzip -9n <"$debian/changelog" >"$root/usr/share/doc/solenne/changelog.Debian.gz"

# The control file: the libraries the binaries need, in the versions
# Debian's packages say their symbols need, and the rest from
# packaging/debian/control (the editor's font among them).
cp "$debian/control" "$debian/changelog" "$staging/debian/"
(
  cd "$staging"
  dpkg-shlibdeps -Tdebian/solenne.substvars "debian/solenne/usr/bin/solenne" "${libraries[@]#"$staging/"}"
  dpkg-gencontrol -psolenne -Pdebian/solenne -Tdebian/solenne.substvars -fdebian/files
)
(cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/md5sums"
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

dpkg-deb --root-owner-group -Zxz --build "$root" "$staging/$name" >/dev/null
mv "$staging/$name" "$out/$name"
echo "make_deb: $out/$name"
