#!/usr/bin/env bash
# Builds every test and every benchmark once, with AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs them with CTest (each benchmark briefly: scripts/bench.sh gives the figures of an optimised
# build); then each fuzz target for a few seconds, so the targets keep building and a parser that
# breaks shows. The run ends with CTest's summary line.
set -euo pipefail
cd "$(dirname "$0")/.."

# Line tables are all the sanitizers' reports need, and gold links the large test programs faster.
scripts/setup.sh build/test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold \
    -DGRAYLOOM_SANITIZE=ON -DGRAYLOOM_TESTS=ON -DGRAYLOOM_BENCH=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest_status=0
(cd build/test && ctest --output-on-failure -j"$(nproc)") | tee build/test/ctest.log || ctest_status=$?

fuzz_status=0
scripts/fuzz.sh 10 || fuzz_status=$?

grep -E '^[0-9]+% tests passed' build/test/ctest.log | tail -n 1
if ((ctest_status || fuzz_status)); then
    exit 1
fi
