#!/usr/bin/env bash
# Builds the benchmarks optimised (build/bench) and runs every one; arguments go to each benchmark
# (--benchmark_filter=..., --benchmark_repetitions=3, ...). These are the figures to read: the test
# script runs the same benchmarks only briefly, in its sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build/bench -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold -DGRAYLOOM_TESTS=OFF -DGRAYLOOM_BENCH=ON
for bench in build/bench/bin/bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    QT_QPA_PLATFORM=offscreen "$bench" "$@"
done
