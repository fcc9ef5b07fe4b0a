#!/usr/bin/env bash
# The notices-against-link check on a small link map: the module there takes code from libpng16.a,
# libz.a, dllcrt2.o and the import library of KERNEL32.dll; libjpeg.a is loaded but gives nothing.
#
#   notices-check-test.sh CHECK_SCRIPT
set -euo pipefail
check=$1
fixtures="$(cd "$(dirname "$0")" && pwd)/fixtures"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "        DLL Name: USER32.dll" >"$work/other-imports.txt"

# expected result | static libraries the notices name | imports listing | what the case shows
cases=(
    "pass|libpng16.a libz.a dllcrt2.o|module-imports.txt|every library covered; the build's own and the import library need none"
    "pass|libz.a dllcrt2.o\nLinked in statically: libpng16.a|module-imports.txt|names spread over several components"
    "fail|libpng16.a dllcrt2.o|module-imports.txt|zlib linked without a notice"
    "fail|libpng16.a libz.a|module-imports.txt|a runtime object from outside the build without a notice"
    "fail|libpng16.a libz.a dllcrt2.o libjpeg.a|module-imports.txt|a notice for a library given to the linker but not taken"
    "fail|libpng16.a libz.a dllcrt2.o|$work/other-imports.txt|an archive of a DLL the module does not import is no import library"
)

failures=0
for entry in "${cases[@]}"; do
    IFS='|' read -r expected libraries imports what <<<"$entry"
    printf 'Some component\nLinked in statically: %b\n' "$libraries" >"$work/notices"
    [[ "$imports" = /* ]] || imports="$fixtures/$imports"
    if bash "$check" "$fixtures/module.map" "$work/notices" /build "$imports" >"$work/out" 2>&1; then
        result=pass
    else
        result=fail
    fi
    if [ "$result" = "$expected" ]; then
        echo "ok: $what ($result)"
    else
        echo "WRONG: $what: the check gave $result, expected $expected" >&2
        sed 's/^/    /' "$work/out" >&2
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ]
