#!/usr/bin/env bash
# Fails unless a plug-in module exports exactly the given entry points: a symbol exported beside
# them can bind to a same-named symbol of another module loaded in the same host.
#
#   exported-symbols-test.sh TOOL MODULE ENTRY_POINT...
#
# TOOL is an nm for an ELF module (its defined dynamic symbols: binutils' nm, or llvm-nm in a
# clang build) or an objdump for a Windows DLL (its export name table), for example
# x86_64-w64-mingw32-objdump.
set -uo pipefail
tool="$1" module="$2"
shift 2
expected="$(printf '%s\n' "$@" | sort)"

if [ ! -f "$module" ]; then
    echo "error: no module at $module" >&2
    exit 1
fi

case "$(basename "$tool")" in
    nm | *-nm | llvm-nm*)
        listing="$("$tool" -D --defined-only "$module")" || exit 1
        exported="$(echo "$listing" | awk 'NF >= 3 { print $3 }' | sed 's/@.*//' | sort -u)"
        ;;
    *objdump)
        listing="$("$tool" -p "$module")" || exit 1
        # The names follow the "[Ordinal/Name Pointer] Table" heading, one "[ n] Name" a line.
        exported="$(echo "$listing" \
            | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/ s/^\s*\[\s*[0-9]*\]\s*\(\S*\).*/\1/p' | sort -u)"
        ;;
    *)
        echo "error: unknown tool $tool (nm or an objdump)" >&2
        exit 1
        ;;
esac

extra="$(comm -13 <(echo "$expected") <(echo "$exported") | sed '/^$/d')"
missing="$(comm -23 <(echo "$expected") <(echo "$exported") | sed '/^$/d')"

echo "$(basename "$module") exports $(echo "$exported" | sed '/^$/d' | wc -l): $(echo $exported | cut -c1-500)"
[ -n "$extra" ] && echo "unexpected exports ($(echo "$extra" | wc -l)): $(echo $extra | cut -c1-2000)"
[ -n "$missing" ] && echo "missing entry points: $(echo $missing)"
[ -z "$extra" ] && [ -z "$missing" ]
