#!/usr/bin/env bash
# Builds everything (plug-in, tests, benchmarks) and runs every test. Tests that open
# windows get a virtual display.
#
#   scripts/test.sh                       the plain suite, in build/
#   scripts/test.sh --sanitize address    every test program built with AddressSanitizer and
#                                         UndefinedBehaviorSanitizer, in build-asan/
#   scripts/test.sh --sanitize thread     the programs that run the audio and message threads
#                                         together, built with ThreadSanitizer, in build-tsan/
#
# The sanitizer builds use clang; any finding fails its test. What is deliberately not reported
# is listed, with the reason, in tests/sanitizers/suppressions.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths inside the tree are hashed relative to it, so every clone shares the compiler cache.
export CCACHE_BASEDIR="$PWD"

sanitizer=""
case "${1:-}" in
    "") ;;
    --sanitize)
        sanitizer="${2:-}"
        case "$sanitizer" in
            address | thread) ;;
            *) echo "usage: $0 [--sanitize address|thread]" >&2; exit 2 ;;
        esac
        ;;
    *) echo "usage: $0 [--sanitize address|thread]" >&2; exit 2 ;;
esac

display=(xvfb-run -a -s "-screen 0 1920x1080x24")

if [ -z "$sanitizer" ]; then
    scripts/install-deps.sh
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build build
    "${display[@]}" ctest --test-dir build --output-on-failure --timeout 600
    exit 0
fi

scripts/install-deps.sh clang libclang-rt-14-dev llvm-14
source scripts/sanitizer-env.sh

case "$sanitizer" in
    address)
        build=build-asan
        targets=(all)
        labels=()
        ;;
    thread)
        build=build-tsan
        # Where audio and message threads meet: the processor's rules and state against a running
        # audio thread, the editor opened and closed over one, and the module hosted as a DAW does.
        programs=(processor_tests editor_lifecycle_tests vst3_host_tests)
        targets=("${programs[@]}")
        labels=(-L "^($(IFS='|'; echo "${programs[*]}"))\$")
        ;;
esac

sanitizer_environment "$build/sanitizers"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DHOV_SANITIZE="$sanitizer" -DHOV_BUILD_BENCHMARKS=OFF
# Builds that compile the framework take a machine-wide lock, so that two never run at once on
# a shared machine; the tests run outside it.
flock /tmp/hov-juce-build.lock cmake --build "$build" --target "${targets[@]}"

"${display[@]}" ctest --test-dir "$build" --output-on-failure --timeout 900 "${labels[@]}"
