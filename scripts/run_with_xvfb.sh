#!/usr/bin/env bash
# Runs a command against an Xvfb server of its own: started on a free display
# number (the server picks it with -displayfd), stopped when the command ends.
# Listing the tests of a GoogleTest program needs no server.
set -euo pipefail

for arg in "$@"; do
  if [[ "$arg" == --gtest_list_tests ]]; then
    exec "$@"
  fi
done

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "run_with_xvfb: Xvfb is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi

dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$dir"' EXIT

for _ in $(seq 1 200); do
  [ -s "$dir/display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
  sleep 0.05
done
display=$(head -n 1 "$dir/display" 2>/dev/null || true)
if [ -z "$display" ]; then
  echo "run_with_xvfb: Xvfb did not start" >&2
  cat "$dir/log" >&2
  exit 1
fi

# The command's status is the script's; the trap stops the server either way.
status=0
DISPLAY=":$display" XAUTHORITY=/dev/null "$@" || status=$?
exit "$status"
