#!/usr/bin/env bash
# Compares the static libraries THIRD-PARTY-NOTICES names ("Linked in statically:" lines) with what
# the linker really put into the Windows module, from its map: every archive that gave the module
# code, and every object file from outside the build. Fails when the module takes code from a
# library the notices do not cover, or the notices name one the module no longer takes code from.
#
#   check-notices-against-link.sh MAP NOTICES BUILD_DIR IMPORTS
#
# IMPORTS is the module's `objdump -p` listing: an archive named after a DLL the module imports
# (libkernel32.a for KERNEL32.dll) is that DLL's import library, which holds no code of its own.
# Archives and objects inside BUILD_DIR are the project's own.
set -euo pipefail

map=$1 notices=$2 build_dir=$3 imports=$4

# Archives with at least one member taken, then object files loaded, one path a line.
taken=$(
    awk '/^Archive member included to satisfy reference by file/ { members = 1; next }
         /^(Discarded input sections|Memory Configuration|Allocating common symbols)/ { members = 0 }
         members && /^[^ ]/ && match($0, /^[^(]*\.a\(/) { print substr($0, 1, RLENGTH - 1) }
         /^LOAD / && !/\.a$/ { print substr($0, 6) }' "$map" | sort -u
)
[ -n "$taken" ] || { echo "FAIL: $map records no archive members or objects; is it a GNU ld map?" >&2; exit 1; }

third_party=$(
    echo "$taken" | while read -r path; do
        case "$path" in
            /*) case "$path" in "$build_dir"/*) ;; *) echo "$path" ;; esac ;;
        esac
    done
)
named=$(sed -n 's/^Linked in statically: //p' "$notices" | tr ' ' '\n' | grep . | sort -u || true)
imported=$(sed -n 's/^[[:space:]]*DLL Name: //p' "$imports" | tr 'A-Z' 'a-z')

errors=0
while read -r path; do
    [ -n "$path" ] || continue
    name=$(basename "$path")
    grep -qxF "$name" <<<"$named" && continue
    dll=$(echo "$name" | sed -n 's/^lib\(.*\)\.a$/\1.dll/p' | tr 'A-Z' 'a-z')
    [ -n "$dll" ] && grep -qxF "$dll" <<<"$imported" && continue
    echo "FAIL: the module takes code from $path, but THIRD-PARTY-NOTICES has no notice for $name" >&2
    errors=$((errors + 1))
done <<<"$third_party"

linked_names=$(echo "$third_party" | xargs -r -d '\n' -n 1 basename | sort -u)
while read -r name; do
    [ -n "$name" ] || continue
    grep -qxF "$name" <<<"$linked_names" && continue
    echo "FAIL: THIRD-PARTY-NOTICES names $name, which the module no longer links" >&2
    errors=$((errors + 1))
done <<<"$named"

[ "$errors" -eq 0 ] || exit 1
echo "THIRD-PARTY-NOTICES covers every library linked into the module:" $named
