#!/usr/bin/env bash
# Runs the deb-src derivation over each sample apt configuration beside this script (one folder
# per case) for the release bookworm, and compares what it prints with the case's "expected"
# file (empty: it must write nothing) or, for a case that must fail, the one line of its
# "expected-error" file, where APT_DIR stands for the case's folder.
#
#   derive-deb-src-test.sh PATH/TO/derive-deb-src.sh
set -uo pipefail
derive="$1"
cases_dir="$(cd "$(dirname "$0")" && pwd)"
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT

passed=0 failed=0
for case_dir in "$cases_dir"/*/; do
    case_dir="${case_dir%/}"
    name="$(basename "$case_dir")"
    output="$(bash "$derive" "$case_dir" bookworm 2>"$errors")"
    status=$?
    error="$(sed "s|$case_dir|APT_DIR|g" "$errors")"
    if [ -f "$case_dir/expected-error" ]; then
        ok=$([ $status -ne 0 ] && [ -z "$output" ] && [ "$error" = "$(cat "$case_dir/expected-error")" ] && echo yes)
    else
        ok=$([ $status -eq 0 ] && [ -z "$error" ] && [ "$output" = "$(cat "$case_dir/expected")" ] && echo yes)
    fi
    if [ "$ok" = yes ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED $name (exit $status)"
        echo "--- printed:"
        echo "$output"
        echo "--- on standard error:"
        echo "$error"
    fi
done

echo "$passed passed, $failed failed"
[ $failed -eq 0 ] && [ $passed -gt 0 ]
