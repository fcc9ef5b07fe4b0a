#!/usr/bin/env bash
# Builds the fuzz targets (libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer, clang)
# into build-fuzz/ and runs each for SECONDS (default 60), one after the other:
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#   scripts/fuzz.sh --seeds [TARGET...]     each target once over its committed seeds only: every
#                                           input that ever found something, as a quick check
#
#   fuzz_state          the processor's saved state (setStateInformation)
#   fuzz_hosted_state   the same through the built VST3 module, the framework's trailer included
#   fuzz_preset_file    a user preset file: the guarded text check, then the preset reader
#   fuzz_window_scale   the window-size settings file
#   fuzz_wav_input      the renderer's input file (--in)
#
# Each target starts from its committed seeds (fuzz/corpus/TARGET) and the inputs found by
# earlier runs (out/fuzz/corpus/TARGET, kept between runs; the committed seeds are never
# written). An input that crashes a target, breaks its invariants, leaks, hangs for 10 s or
# needs over 2 GB is written to out/fuzz/findings/TARGET/ and fails the run; the README says how
# to turn it into a regression test.
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths inside the tree are hashed relative to it, so every clone shares the compiler cache.
export CCACHE_BASEDIR="$PWD"

seeds_only=false
if [ "${1:-}" = --seeds ]; then
    seeds_only=true
    seconds=0
else
    seconds="${1:-60}"
    [[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [SECONDS | --seeds] [TARGET...]" >&2; exit 2; }
fi
shift || true
all_targets=(fuzz_state fuzz_hosted_state fuzz_preset_file fuzz_window_scale fuzz_wav_input)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

declare -A dictionary=(
    [fuzz_state]=state.dict
    [fuzz_hosted_state]=state.dict
    [fuzz_preset_file]=preset-file.dict
    [fuzz_window_scale]=window-scale.dict
    [fuzz_wav_input]=wav.dict
)
for target in "${targets[@]}"; do
    [ -n "${dictionary[$target]:-}" ] || { echo "unknown target '$target'; the targets are ${all_targets[*]}" >&2; exit 2; }
done

scripts/install-deps.sh clang libclang-rt-14-dev llvm-14
source scripts/sanitizer-env.sh

build=build-fuzz
sanitizer_environment "$build/sanitizers"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DHOV_SANITIZE=fuzzer -DHOV_BUILD_TESTS=OFF -DHOV_BUILD_BENCHMARKS=OFF
# Builds that compile the framework take a machine-wide lock, so that two never run at once on
# a shared machine; the fuzzing runs outside it.
flock /tmp/hov-juce-build.lock cmake --build "$build" --target "${targets[@]}"

summary=()
failed=()
for target in "${targets[@]}"; do
    corpus="out/fuzz/corpus/$target"
    findings="out/fuzz/findings/$target"
    log="out/fuzz/$target.log"
    mkdir -p "$corpus" "$findings"
    status=0
    if $seeds_only; then
        echo "== $target, its seeds"
        "$build/fuzz/$target" -runs=0 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$findings/" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    else
        echo "== $target, ${seconds} s"
        "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -dict="fuzz/dictionaries/${dictionary[$target]}" -artifact_prefix="$findings/" \
            "$corpus" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    fi
    # The last progress line: executions, edges (cov) and features (ft) reached, corpus size.
    last="$(grep -E '^#[0-9]+' "$log" | tail -1 || true)"
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    summary+=("$(printf '%-18s %10s runs  %s' "$target" "${runs:-?}" "$(echo "$last" | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9a-zA-Z]+' || true)")")
    if [ "$status" -ne 0 ]; then
        failed+=("$target")
        echo "$target found something (exit $status); its input is in $findings/, the report in $log:"
        grep -E "ERROR|invariant broken|runtime error|SUMMARY|Test unit written" "$log" | head -20 || true
    fi
done

echo
$seeds_only && echo "== the fuzz targets over their seeds" || echo "== fuzzing, ${seconds} s per target"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
    echo "findings in: ${failed[*]} (see out/fuzz/findings/)"
    exit 1
fi
echo "${#targets[@]} passed, 0 failed"
