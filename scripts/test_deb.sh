#!/usr/bin/env bash
# Checks the Debian package that make dist writes:
#   scripts/test_deb.sh lintian DEB      lintian finds no error in it
#   scripts/test_deb.sh install DEB WORK installs it with apt-get, which
#       brings what it depends on; checks its files; the installed tool loads
#       the installed bundle even with copies in the user's folders, and
#       renders through it; lilv lists the LV2 plug-in and lv2apply runs it;
#       Ardour's VST3 scanner takes the installed bundle; man shows the page.
#       Then purges it and what apt brought for it, and checks that the
#       system holds what it held before. A trap purges the package when a
#       check fails too.
# The install puts a second bundle with the plug-in's URI and class ids into
# the system's plug-in folders while it runs: CTest runs it alone. It needs
# root, or sudo without a password, and a system with no Solenne of its own
# (package or system-wide bundle); otherwise it says so and exits 77
# (skipped). The user's HOME is never used: the tool, the hosts and the
# scanner run with one in WORK.
set -euo pipefail

mode=$1 deb=$2
fail() {
  echo "FAILED: $*"
  exit 1
}
[ -f "$deb" ] || fail "no package at $deb; make dist (or make deb) writes it"
deb=$(realpath "$deb")

if [ "$mode" = lintian ]; then
  command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup.sh installs it)"
  # Every tag is shown; an error fails.
  lintian --fail-on error --display-level '>=warning' "$deb" || fail "lintian finds errors in $deb (above)"
  echo "lintian finds no error in $deb"
  exit 0
fi
[ "$mode" = install ] || {
  echo "usage: test_deb.sh lintian DEB | install DEB WORK" >&2
  exit 2
}

work=$(realpath -m "$3")
uri=https://www.tamsk.audio/lv2/solenne
vst3=/usr/lib/vst3/Solenne.vst3
lv2=/usr/lib/lv2/Solenne.lv2
# Everything the package installs, and what it must leave behind it.
installed_paths=("$vst3/Contents/x86_64-linux/Solenne.so" "$vst3/Contents/Resources/moduleinfo.json"
  "$lv2/manifest.ttl" "$lv2/solenne_dsp.so" "$lv2/solenne_ui.so" /usr/bin/solenne
  /usr/share/man/man1/solenne.1.gz /usr/share/doc/solenne/copyright /usr/share/doc/solenne/changelog.Debian.gz)

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "skipped: installing the package needs root or sudo without a password"
  exit 77
fi
package_status() { dpkg-query -W -f='${db:Status-Status}' solenne 2>/dev/null || true; }
if [ -n "$(package_status)" ] && [ "$(package_status)" != not-installed ]; then
  echo "skipped: a solenne package is on this system already ($(package_status)); the test installs and purges its own"
  exit 77
fi
for path in "$vst3" "$lv2" /usr/bin/solenne /usr/share/doc/solenne; do
  if [ -e "$path" ]; then
    echo "skipped: $path is on this system already, from no package; purging the test's package would take it away"
    exit 77
  fi
done

# What the system holds before, to compare with after the purge.
installed_packages() { dpkg-query -W -f='${db:Status-Status} ${Package}:${Architecture}\n' | sed -n 's/^installed //p' | LC_ALL=C sort; }
folders() { for folder in /usr/lib/vst3 /usr/lib/lv2 /usr/share/doc; do echo "$folder: $(ls -A "$folder" 2>/dev/null | tr '\n' ' ')"; done; }
rm -rf "$work"
mkdir -p "$work"
installed_packages >"$work/packages-before.txt"
folders >"$work/folders-before.txt"

apt() { "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q "$@"; }
# The package and whatever apt brought for it go, however the checks end.
remove_all() {
  local added
  if [ "$(package_status)" != not-installed ] && [ -n "$(package_status)" ]; then
    apt purge solenne >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; return 1; }
  fi
  mapfile -t added < <(installed_packages | LC_ALL=C comm -13 "$work/packages-before.txt" -)
  if [ ${#added[@]} -gt 0 ]; then
    echo "removing what apt installed for the package: ${added[*]}"
    apt purge "${added[@]}" >"$work/autoremove.log" 2>&1 || { cat "$work/autoremove.log"; return 1; }
  fi
}
trap 'remove_all || echo "WARNING: could not remove the package and what it brought; see $work"' EXIT

apt install "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "apt-get cannot install $deb"; }
[ "$(package_status)" = installed ] || fail "after apt-get install the package is '$(package_status)'"
brought=$(installed_packages | LC_ALL=C comm -13 "$work/packages-before.txt" - | grep -v '^solenne:' || true)
echo "installed: $(dpkg-query -W -f='${Package} ${Version}' solenne), and what apt brought for it: ${brought:-nothing}"

# The files, those alone, and nothing run at install time (no maintainer
# scripts: nothing reaches a user's HOME) and no preset files.
for path in "${installed_paths[@]}"; do
  [ -f "$path" ] || fail "$path is not installed"
done
[ -x /usr/bin/solenne ] || fail "/usr/bin/solenne is not executable"
diff <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' -e '/^$/d' | LC_ALL=C sort) \
  <(dpkg-query -L solenne | sed '/^\/\.$/d' | LC_ALL=C sort) || fail "dpkg lists other files than the package holds (above)"
controls=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed -e 's|^\./||' -e '/^$/d' | LC_ALL=C sort | tr '\n' ' ')
[ "$controls" = "control md5sums " ] || fail "the package's control part holds $controls, not just control and md5sums"
! grep -E '\.vstpreset$|^/home|^/root' <<<"$(dpkg-query -L solenne)" || fail "the package installs the files above"
grep -q 'fonts-liberation' <<<"$(dpkg-query -W -f='${Depends}' solenne)" || fail "the package does not depend on the editor's font"
(cd / && md5sum --quiet -c /var/lib/dpkg/info/solenne.md5sums) || fail "installed files differ from the package's checksums"
echo "files: the package's own, as dpkg lists them, no maintainer scripts and no preset files"

# The installed tool, with copies of the bundle in the user's VST3 folder and
# in VST3_DIR, loads the installed bundle.
home="$work/home"
mkdir -p "$home/.vst3" "$work/plugins"
cp -R "$vst3" "$home/.vst3/"
cp -R "$vst3" "$work/plugins/"
export HOME="$home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
unset LV2_PATH
info=$(VST3_DIR="$work/plugins" /usr/bin/solenne info) || fail "solenne info fails: $info"
loaded=$(sed -n 's|^Module   \(.*\)/Contents/x86_64-linux/Solenne\.so$|\1|p' <<<"$info")
[ "$loaded" = "$vst3" ] || fail "the installed tool loads '$loaded', not $vst3"
grep -q "Classes (2)" <<<"$info" || fail "solenne info shows no two classes: $info"
version=$(dpkg-query -W -f='${Version}' solenne)
[ "$(/usr/bin/solenne --version)" = "solenne ${version%-*}" ] || fail "solenne --version says '$(/usr/bin/solenne --version)'"
# render says no bundle, the dynamic loader does: the one module it opens.
/usr/bin/solenne ir "$work/ir.wav" --preset Chamber --length 1 >/dev/null || fail "solenne ir fails"
LD_DEBUG=files VST3_DIR="$work/plugins" /usr/bin/solenne render "$work/ir.wav" "$work/render.wav" --preset "Bright Hall" \
  >"$work/render.log" 2>"$work/render-loader.log" || { cat "$work/render.log"; fail "solenne render fails"; }
opened=$(sed -n 's|.*file=\([^ ]*Solenne\.so\) .*dynamically loaded by.*|\1|p' "$work/render-loader.log" | sort -u)
[ "$opened" = "$vst3/Contents/x86_64-linux/Solenne.so" ] || fail "solenne render opened '$opened', not $vst3's module"
[ -s "$work/render.wav" ] || fail "solenne render wrote nothing"
echo "tool: info and render load $vst3 over the copies in ~/.vst3 and VST3_DIR"

# LV2 hosts find the installed plug-in where lilv looks by default, and it runs.
# (Outputs are read whole: grep -q stopping a writer early would fail the pipe.)
grep -qx "$uri" <<<"$(lv2ls)" || fail "lv2ls does not list $uri"
described=$(lv2info "$uri")
grep -q "Bundle: *file://$lv2/" <<<"$described" || fail "lilv does not take $uri from $lv2: $described"
lv2apply -i "$work/ir.wav" -o "$work/lv2.wav" "$uri" >/dev/null || fail "lv2apply cannot run $uri"
[ -s "$work/lv2.wav" ] || fail "lv2apply wrote nothing through $uri"
echo "LV2: lv2ls lists $uri in $lv2 and lv2apply runs it"

# Ardour's scanner loads the installed bundle in a process of its own and
# writes its cache into the private XDG_CACHE_HOME.
scanner=""
for candidate in $(dpkg -L ardour 2>/dev/null | grep '/ardour-vst3-scanner$') \
  /usr/lib/ardour7/ardour-vst3-scanner /usr/lib/*/ardour7/ardour-vst3-scanner; do
  if [ -x "$candidate" ]; then
    scanner=$candidate
    break
  fi
done
[ -n "$scanner" ] || fail "Ardour's ardour-vst3-scanner is missing (scripts/setup.sh installs ardour)"
LD_LIBRARY_PATH=$(dirname "$scanner")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} \
  timeout -k 5 60 "$scanner" "$vst3" >"$work/scan.log" 2>&1 || { cat "$work/scan.log"; fail "Ardour's VST3 scanner rejects $vst3"; }
grep -qs 'name="Solenne"' "$XDG_CACHE_HOME"/ardour7/vst/*.v3i || { cat "$work/scan.log"; fail "the scanner's cache does not list Solenne"; }
echo "Ardour: $(basename "$scanner") takes $vst3"

# The manual page, where man looks for it.
[ "$(man -w solenne)" = /usr/share/man/man1/solenne.1.gz ] || fail "man finds '$(man -w solenne)' for solenne"
warnings=$(MANWIDTH=80 man --warnings -l /usr/share/man/man1/solenne.1.gz 2>&1 >/dev/null) || fail "man cannot show the page: $warnings"
[ -z "$warnings" ] || fail "man warns about the installed page: $warnings"
grep -q "Solenne ${version%-*}" <<<"$(MANWIDTH=80 man -l /usr/share/man/man1/solenne.1.gz)" || fail "the installed page does not name version ${version%-*}"
echo "manual: man solenne shows the page, without warnings"

# Purged: nothing of it is left, and the system holds what it held before.
remove_all || fail "cannot purge the package"
[ -z "$(package_status)" ] || [ "$(package_status)" = not-installed ] || fail "after the purge the package is '$(package_status)'"
for path in "${installed_paths[@]}" "$vst3" "$lv2" /usr/share/doc/solenne; do
  [ ! -e "$path" ] || fail "the purge left $path"
done
installed_packages | diff -u "$work/packages-before.txt" - || fail "the installed packages differ from before (above)"
folders | diff -u "$work/folders-before.txt" - || fail "the system's plug-in and doc folders differ from before (above)"
echo "purged: nothing left, the same packages as before"
