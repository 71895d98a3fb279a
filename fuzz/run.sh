#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time and fails on any
# crash, hang, leak, sanitizer report or broken contract.
#
#   fuzz/run.sh BUILD_DIR SECONDS
#
# BUILD_DIR holds the fuzz_* executables (a build configured with
# -DSOLENNE_FUZZ=ON). Each target starts from a copy of its corpus in
# fuzz/corpus/<target>/, seeds and regression inputs alike, so the repository
# stays as it is. A failing target's input is kept in BUILD_DIR/fuzz-artifacts/.
# Prints, per target, the executions and executions per second.

set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR SECONDS" >&2
    exit 2
fi
build=$(cd "$1" && pwd) || exit 2
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
targets="processor_state controller_state preset_file process_driver"

work=$(mktemp -d "${TMPDIR:-/tmp}/solenne-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:allocator_may_return_null=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

failed=0
printf '%-18s %12s %10s  %s\n' target executions "exec/s" result
for target in $targets; do
    exe="$build/fuzz_$target"
    if [ ! -x "$exe" ]; then
        printf '%-18s %12s %10s  %s\n' "$target" - - "MISSING ($exe)"
        failed=1
        continue
    fi
    corpus="$work/$target/corpus"
    artifacts="$work/$target/artifacts"
    mkdir -p "$corpus" "$artifacts"
    cp "$here/corpus/$target/"* "$corpus/" 2>/dev/null || true
    log="$work/$target/log"
    status=0

    "$exe" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" >"$log" 2>&1 || status=$?

    runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
    [ -n "$runs" ] || runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)
    reported=0
    if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error:|CONTRACT BROKEN' \
        "$log"; then
        reported=1
    fi

    if [ $status -eq 0 ] && [ $reported -eq 0 ]; then
        printf '%-18s %12s %10s  %s\n' "$target" "${runs:-?}" "${rate:-?}" ok
    else
        printf '%-18s %12s %10s  %s\n' "$target" "${runs:-?}" "${rate:-?}" "FAILED (exit $status)"
        failed=1
        kept="$build/fuzz-artifacts/$target"
        mkdir -p "$kept"
        cp "$artifacts/"* "$kept/" 2>/dev/null || true
        cp "$log" "$kept/log"
        echo "---- $target: end of the log (all of it in $kept/log; inputs kept in $kept) ----"
        grep -nE 'ERROR:|runtime error:|CONTRACT BROKEN|SUMMARY' "$log" | head -n 10 || true
        tail -n 40 "$log"
        echo "----"
    fi
done

exit $failed
