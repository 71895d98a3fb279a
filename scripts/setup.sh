#!/usr/bin/env bash
# Installs what building and testing Solenne needs from Debian's packages.
# Idempotent: installs only what is missing. Runs as root, or through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  juce-modules-source-data      # the VST3 SDK sources (pluginterfaces, base, public.sdk)
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev                  # command-line options
  libsndfile1-dev libfftw3-dev libcairo2-dev libpng-dev
  clang libclang-rt-dev          # libFuzzer and the sanitizer runtimes for the fuzz build
  clang-format clang-tidy        # the formatting check of make test; make tidy
  xvfb xauth fonts-liberation   # the editor tests' X server; "Arial" is Liberation Sans
  libxcb1-dev libxcb-xtest0-dev libxcb-keysyms1-dev libxcb-composite0-dev libpango1.0-dev
  libsuil-dev libgtk2.0-dev     # the LV2 UI's test host, suil's X11-in-GTK2 wrapper as Ardour uses it
  jalv jackd2                   # ... and jalv, the reference LV2 host, on a JACK server with the dummy backend
  g++-mingw-w64-x86-64-posix googletest  # the Windows module and tests, cross-built
  wine64                        # ... and run
  nsis                          # the Windows installer (make dist)
  dpkg-dev lintian man-db       # the Debian package (make dist): its tools, its check, the manual page
  ardour                        # the DAW the Ardour suite drives headless (ardour7-lua)
  lv2-dev                       # the LV2 headers, and lv2_validate with the LV2 schemas
  liblilv-dev lilv-utils        # the LV2 tests' host library and lv2apply
  serdi sordi                   # Turtle parsing and sord_validate
  locales                       # a German locale for the tests of locale-independent texts
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The tests read and write values under a German locale too.
need_locale=false
locale -a 2>/dev/null | grep -qix 'de_DE.utf8' || need_locale=true

if [ ${#missing[@]} -eq 0 ] && ! $need_locale; then
  exit 0
fi

what="${missing[*]}"
$need_locale && what="${what:+$what and }the de_DE.UTF-8 locale"
echo "setup: installing $what"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup: need root or sudo to install: $what" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if $need_locale; then
  "${as_root[@]}" localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi
