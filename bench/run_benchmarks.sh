#!/usr/bin/env bash
# Runs the engine benchmarks on Linux and, cross-built with MinGW-w64, under
# Wine; then the plug-in benchmark (Linux only) and the chart of the figures:
#   bench/run_benchmarks.sh BUILD_DIR [WINDOWS_BUILD_DIR]
# Figures (text and CSV) and the chart go to bench/results/.
set -euo pipefail

build=$1
winbuild=${2:-build-win64}
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
results=$here/results
mkdir -p "$results"

"$build/bench/engine_bench" --csv "$results/engine-linux.csv" | tee "$results/engine-linux.txt"
"$build/bench/instance_bench" --csv "$results/instances-linux.csv" | tee "$results/instances-linux.txt"

csvs=("$results/engine-linux.csv" "$results/instances-linux.csv")
if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  cmake -S "$root" -B "$winbuild" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DSOLENNE_BUILD_BENCH=ON >/dev/null
  cmake --build "$winbuild" -j "$(nproc)" --target engine_bench instance_bench >/dev/null
  "$winbuild/run_with_wine" "$winbuild/bench/engine_bench.exe" --csv "Z:$results/engine-windows.csv" |
    tr -d '\r' | tee "$results/engine-windows.txt"
  "$winbuild/run_with_wine" "$winbuild/bench/instance_bench.exe" --csv "Z:$results/instances-windows.csv" |
    tr -d '\r' | tee "$results/instances-windows.txt"
  csvs+=("$results/engine-windows.csv" "$results/instances-windows.csv")
fi

[ ! -x "$build/bench/processor_bench" ] || "$build/bench/processor_bench" | tee "$results/processor-linux.txt"
[ ! -x "$build/bench/block_bench" ] ||
  "$build/bench/block_bench" --csv "$results/blocks-linux.csv" | tee "$results/blocks-linux.txt"
"$build/bench/feature_bench" --csv "$results/features-linux.csv" | tee "$results/features-linux.txt"

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
machine="$cpu, $(nproc) cores, $(uname -s) $(uname -r | cut -d- -f1)"
wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
if [ -n "$wine" ]; then
  machine="$machine; $("$wine" --version 2>/dev/null || true)"
fi
echo "$machine, $(date -u +%Y-%m-%d)" > "$results/machine.txt"
"$build/bench/bench_chart" "$results/chart.png" "$machine, $(date -u +%Y-%m-%d)" "${csvs[@]}"
