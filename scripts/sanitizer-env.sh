# Sourced by scripts/test.sh and scripts/fuzz.sh: how the sanitizers report and what they leave
# out. Every finding ends the program with a full, symbolised stack.
#
# tests/sanitizers/suppressions.txt is the one list of findings not reported, each with its
# reason; each sanitizer reads the lines of its own kinds from it (leak: for the leak check,
# race: and the other thread kinds for ThreadSanitizer, the check names for
# UndefinedBehaviorSanitizer).

# sanitizer_environment FOLDER: writes each sanitizer's lines into FOLDER and exports the options.
sanitizer_environment() {
    local root folder suppressions symbolizer=/usr/lib/llvm-14/bin/llvm-symbolizer
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    suppressions="$root/tests/sanitizers/suppressions.txt"
    mkdir -p "$1"
    folder="$(cd "$1" && pwd)" # the tests run in folders of their own
    grep -E "^leak:" "$suppressions" >"$folder/lsan.supp" || true
    grep -E "^(race|race_top|thread|mutex|signal|deadlock|called_from_lib):" "$suppressions" >"$folder/tsan.supp" || true
    grep -E "^(alignment|bool|builtin|bounds|enum|float-cast-overflow|function|implicit-[a-z-]+|integer-divide-by-zero|nonnull-attribute|null|nullability-[a-z-]+|object-size|pointer-overflow|return|returns-nonnull-attribute|shift|shift-base|shift-exponent|signed-integer-overflow|unreachable|vla-bound|vptr):" \
        "$suppressions" >"$folder/ubsan.supp" || true

    export ASAN_SYMBOLIZER_PATH="$symbolizer"
    export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$folder/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="suppressions=$folder/ubsan.supp:print_stacktrace=1:halt_on_error=1:external_symbolizer_path=$symbolizer"
    export TSAN_OPTIONS="suppressions=$folder/tsan.supp:halt_on_error=1:second_deadlock_stack=1:external_symbolizer_path=$symbolizer"
}
