#!/usr/bin/env bash
# Runs a Windows program that opens windows under Wine, on an Xvfb server of
# its own (scripts/run_with_xvfb.sh) and in a Wine prefix kept for such runs:
#   scripts/run_with_wine_gui.sh PREFIX_DIR PROGRAM.exe [ARGS...]
# The prefix is made on first use, with "Arial" replaced by Liberation Sans
# and Wine managing its windows itself (the server has no window manager).
# Runs in one prefix take turns (a lock beside the prefix), and each waits
# for the prefix's wineserver to exit before it ends: a wineserver left from a
# run on another display breaks the next run's Direct2D devices. Listing
# GoogleTest tests needs no server.
set -euo pipefail

wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
if [ -z "$wine" ]; then
  echo "run_with_wine_gui: Wine is not installed (scripts/setup.sh installs wine64)" >&2
  exit 1
fi
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || true)
if [ -z "$wineserver" ]; then
  echo "run_with_wine_gui: Wine's wineserver is not installed" >&2
  exit 1
fi

if [ "${1:-}" = --inner ]; then
  # On the private display: the program, then the wait for its wineserver.
  shift
  # The prefix's server, started here so that it ends as soon as the
  # program's last process does (not seconds later).
  "$wineserver" -p0 2>/dev/null || true
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  run() {
    set +e +o pipefail
    "$wine" "$@" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    set -e -o pipefail
  }
  run "$@"
  # Wine 8 now and then crashes on its own way out (glibc reports a damaged
  # heap in Wine's Unix side) after a test program has finished and said that
  # every test passed. Such a run is repeated once; a crash before that line,
  # or any failed test, stands.
  if [ "$status" -ge 128 ] && grep -q '^\[  PASSED  \]' "$log" && ! grep -q '^\[  FAILED  \]' "$log"; then
    echo "run_with_wine_gui: Wine crashed (status $status) after the program passed; running it again" >&2
    "$wineserver" -w 2>/dev/null || true
    "$wineserver" -p0 2>/dev/null || true
    run "$@"
  fi
  "$wineserver" -w 2>/dev/null || true
  exit "$status"
fi

prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
# A server of this prefix that another program left (one not started here)
# would hand this run its display; wait for it first.
"$wineserver" -w 2>/dev/null || true
if [ ! -f "$prefix/solenne-gui-settings" ]; then
  mkdir -p "$prefix"
  (
    unset DISPLAY
    [ -f "$prefix/system.reg" ] || "$wine" wineboot --init >/dev/null 2>&1 || true
    "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ /d 'Liberation Sans' /f \
      >/dev/null 2>&1
    # There is no window manager on the private server: Wine places its
    # windows itself instead of waiting (two seconds each time) for a
    # manager's answer when a window is hidden or destroyed.
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    "$wineserver" -w 2>/dev/null || true
  )
  touch "$prefix/solenne-gui-settings"
fi
status=0
bash "$(dirname "$0")/run_with_xvfb.sh" bash "$0" --inner "$@" || status=$?
exit "$status"
