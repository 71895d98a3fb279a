#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix:
#   scripts/run_with_wine.sh PREFIX_DIR PROGRAM.exe [ARGS...]
# The prefix is made on first use (quietly); Wine's own messages are off, so
# the output is the program's. Listing GoogleTest tests works the same way.
set -euo pipefail

prefix=$1
shift
wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
if [ -z "$wine" ]; then
  echo "run_with_wine: Wine is not installed (scripts/setup.sh installs wine64)" >&2
  exit 1
fi
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  # One prefix per build folder; concurrent first uses wait for each other.
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    "$wine" wineboot --init >/dev/null 2>&1 || true
    "$(dirname "$wine")/wineserver" -w 2>/dev/null || wineserver -w 2>/dev/null || true
  fi
  flock -u 9
fi
status=0
"$wine" "$@" || status=$?
exit "$status"
