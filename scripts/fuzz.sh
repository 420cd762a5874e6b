#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each for the given seconds (default 60) from a copy of its seed corpus in a scratch folder, so no
# generated input lands in the repository. Fails when a target crashes, naming the input that did it.
# Usage: scripts/fuzz.sh [seconds] [target...]
#   FUZZ_PARALLEL   targets run at a time (default: the number of processors)
#   FUZZ_RUNS       stops a target after this many runs, if its time is not up first (default: none)
#   FUZZ_KEEP       a folder outside the repository to run in and keep each target's log, grown corpus
#                   and crash files in (default: a scratch folder, removed at the end)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true

scripts/setup.sh --packages-only
cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build build/fuzz

targets=("$@")
if ((${#targets[@]} == 0)); then
    for binary in build/fuzz/bin/fuzz_*; do
        targets+=("$(basename "$binary" | sed 's/^fuzz_//')")
    done
fi

if [ -n "${FUZZ_KEEP:-}" ]; then
    scratch=$FUZZ_KEEP
    mkdir -p "$scratch"
else
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/grayloom-fuzz.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
# Reports name the source lines (llvm-14 ships the symbolizer).
[ -x /usr/lib/llvm-14/bin/llvm-symbolizer ] && export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer

# One target: its own copy of the seeds, its log, and its crash files in its own folder.
run_one() {
    local name=$1 dir="$scratch/$1"
    rm -rf "$dir"
    mkdir -p "$dir/corpus"
    [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$dir/corpus/"
    local options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -print_final_stats=1
                   -artifact_prefix="$dir/")
    [ -f "fuzz/dict/$name.dict" ] && options+=(-dict="fuzz/dict/$name.dict")
    [ -n "${FUZZ_RUNS:-}" ] && options+=(-runs="$FUZZ_RUNS")
    local status=0
    "build/fuzz/bin/fuzz_$name" "${options[@]}" "$dir/corpus" </dev/null >"$dir/log" 2>&1 || status=$?
    echo "$status" >"$dir/status"
}

parallel=${FUZZ_PARALLEL:-$(nproc)}
for name in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= parallel)); do
        wait -n || true
    done
    run_one "$name" &
done
wait

failed=0
for name in "${targets[@]}"; do
    dir="$scratch/$name"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log")
    if [ "$(cat "$dir/status")" = 0 ]; then
        printf '%-24s ok: %s runs, %s/s\n' "$name" "${runs:-?}" "${speed:-?}"
        continue
    fi
    failed=1
    # The scratch folder goes at the end: the log and the inputs that broke the target stay in the build tree.
    keep=${FUZZ_KEEP:-build/fuzz/crashes}
    if [ -z "${FUZZ_KEEP:-}" ]; then
        mkdir -p "$keep/$name"
        cp "$dir/log" "$keep/$name/"
        find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) \
            -exec cp {} "$keep/$name/" \;
    fi
    printf '%-24s FAILED (exit %s)\n' "$name" "$(cat "$dir/status")"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|== broken)|runtime error' -A2 "$dir/log" | head -20 | sed 's/^/    /'
    for input in "$keep/$name"/{crash,leak,timeout,oom}-*; do
        [ -e "$input" ] && echo "    reproducer: $input (build/fuzz/bin/fuzz_$name $input)"
    done
done
exit "$failed"
