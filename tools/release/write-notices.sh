#!/usr/bin/env bash
# Writes THIRD-PARTY-NOTICES for one built module: every component built or linked into it, with
# its version as built, its licence and the notice that licence asks copies to carry. Versions,
# licences and notices are read from the components' own files (the framework's headers and its
# VST3 SDK's files, the fonts' licence files, the Debian packages and sources the Windows
# libraries were built from), never retyped.
#
#   write-notices.sh linux   OUT VERSION SOURCE_DIR JUCE_MODULES_DIR VST3_SDK_DIR MODULE
#   write-notices.sh windows OUT VERSION SOURCE_DIR JUCE_MODULES_DIR VST3_SDK_DIR WINDOWS_DEPS
#
# JUCE_MODULES_DIR and VST3_SDK_DIR are the framework's folders as the build found them
# (cmake/FrameworkLayout.cmake). Each statically linked component names its archives and objects
# on a "Linked in statically:" line; the Windows build's tests compare those lines with the
# module's link map.
set -euo pipefail

platform=$1 out=$2 version=$3 source_dir=$4 juce_modules=$5 vst3_sdk=$6
case "$platform" in
    linux) module=$7 ;;
    windows) windows_deps=$7 ;;
    *) echo "usage: $0 linux|windows OUT VERSION SOURCE_DIR JUCE_MODULES_DIR VST3_SDK_DIR MODULE|WINDOWS_DEPS" >&2; exit 2 ;;
esac

fail() { echo "write-notices: $*" >&2; exit 1; }

# The installed version of a Debian package; the notices must not guess it.
package_version() {
    dpkg-query -W -f='${Version}' "$1" 2>/dev/null | grep . || fail "the Debian package $1 is not installed"
}

# The first comment block of a source file, without its comment markers.
leading_comment() {
    awk 'NR == 1 && !sub(/^\/\* ?/, "") { exit } /\*\// { exit } { print }' "$1" | sed 's/^ *=\{10,\}$//'
}

# A font family's npm package and version, as resources/fonts/README.md records where its files
# came from.
font_package() {
    grep -o "npm \`$1\` [0-9][0-9.]*" "$source_dir/resources/fonts/README.md" | head -n 1 | tr -d '`' | sed 's/^npm //' \
        | grep . || fail "resources/fonts/README.md records no version of $1"
}

# The lines of file $3 from the one that is $1 to the one that is $2, both kept.
excerpt() {
    awk -v first="$1" -v last="$2" '$0 == first { printing = 1 } printing { print } printing && $0 == last { exit }' \
        "$(readable "$3")" | grep . || fail "no \"$1\" in $3"
}

readable() { [ -r "$1" ] || fail "missing $1"; echo "$1"; }

rule() { printf '%s\n' "-----------------------------------------------------------------------------------------------"; }

# Its input's lines broken between words to at most 99 characters, the continuations indented
# by $1 spaces.
wrapped() {
    awk -v indent="$(printf '%*s' "${1:-9}" '')" '{
        line = ""
        for (i = 1; i <= NF; i++) {
            if (line != "" && length(line " " $i) > 99) { print line; line = indent $i }
            else line = (line == "" ? $i : line " " $i)
        }
        print line
    }'
}

# component TITLE VERSION LICENCE [LINKED_FILES]: a component's header.
component() {
    echo
    rule
    echo "$1"
    rule
    echo "Version: $2"
    echo "Licence: $3" | wrapped
    [ -z "${4:-}" ] || echo "Linked in statically: $4"
    echo
}

# The framework as built: its version from juce_core's version header; the modules compiled into
# the plug-in (those it links and, through their declarations, the modules they depend on, each
# after its dependencies); each module's licence as its own header grants it.
version_macro() {
    sed -n "s/^#define $1[[:space:]]\{1,\}\([0-9]\{1,\}\)[[:space:]]*\$/\1/p" \
        "$(readable "$juce_modules/juce_core/system/juce_StandardHeader.h")" | grep . \
        || fail "juce_StandardHeader.h defines no $1"
}

declare -A module_seen=()
framework_modules=()
add_module() {
    local name=$1 header dependencies dependency
    [ -z "${module_seen[$name]:-}" ] || return 0
    module_seen[$name]=1
    header="$juce_modules/$name/$name.h"
    [ -r "$header" ] || fail "missing $header"
    dependencies=$(sed -n 's/^[[:space:]]*dependencies:[[:space:]]*//p' "$header" | tr ',\r' '  ')
    for dependency in $dependencies; do
        add_module "$dependency"
    done
    framework_modules+=("$name")
}

# The text of a licence statement with its line breaks and runs of blanks made single spaces.
flattened() { tr -s '[:space:]' ' '; }

# The licence module $1's notice $2 grants it under.
module_licence() {
    case "$(flattened <<<"$2")" in
        *"terms of the AGPLv3"*) echo AGPL-3.0 ;;
        *"terms of the GPL v3"*) echo GPL-3.0 ;;
        *"terms of the ISC license"*) echo ISC ;;
        *) fail "the header of $1 grants it under no licence these notices know" ;;
    esac
}

# The VST3 SDK's licence files as they grant it.
sdk_licence() {
    local statement
    statement=$(flattened <"$(readable "$1")")
    case "$statement" in
        *"Steinberg VST"*"License"*"alternatively under the terms of the General Public License (GPL) Version 3"*)
            echo "GPL-3.0 (chosen from the SDK's dual licence)" ;;
        *"Permission is hereby granted, free of charge,"*) echo MIT ;;
        *"Redistribution and use in source and binary forms"*"Neither the name"*) echo BSD-3-Clause ;;
        *) fail "$1 grants no licence these notices know" ;;
    esac
}

# Names joined as "a, b and c".
name_list() {
    local names=("$@") last
    last=${names[-1]}
    unset 'names[-1]'
    if [ ${#names[@]} -eq 0 ]; then echo "$last"; else echo "$(printf '%s, ' "${names[@]}" | sed 's/, $//') and $last"; fi
}

# When a Debian package installed the modules, its source package and version: the code built is
# then Debian's copy of the framework, which that names.
debian_source() {
    command -v dpkg-query >/dev/null || return 0
    local package
    package=$(dpkg-query -S "$juce_modules/juce_core/juce_core.h" 2>/dev/null | sed -n '1s/: .*//p')
    [ -z "$package" ] || dpkg-query -W -f='${source:Package} ${source:Version}' "$package" 2>/dev/null || true
}

major=$(version_macro JUCE_MAJOR_VERSION)
minor=$(version_macro JUCE_MINOR_VERSION)
build=$(version_macro JUCE_BUILDNUMBER)
framework_version="JUCE $major.$minor.$build"
framework_source=$(debian_source)

for root_module in juce_audio_processors juce_audio_formats juce_gui_basics juce_audio_plugin_client; do
    add_module "$root_module"
done
# The licences in the order the notices give them: the framework's own dual-licensed terms (an
# open-source licence or a commercial one) first, then the modules under a licence of their own.
framework_licences=(AGPL-3.0 GPL-3.0 ISC)
declare -A module_notice=() licence_modules=()
for name in "${framework_modules[@]}"; do
    module_notice[$name]=$(leading_comment "$juce_modules/$name/$name.h")
    licence=$(module_licence "$name" "${module_notice[$name]}")
    licence_modules[$licence]+=" $name"
done
framework_terms=""
for licence in "${framework_licences[@]}"; do
    [ -n "${licence_modules[$licence]:-}" ] || continue
    if [ -z "$framework_terms" ]; then
        framework_terms=$licence
        case "$licence" in
            AGPL-3.0 | GPL-3.0) framework_terms+=" (this project's choice among the framework's licences)" ;;
        esac
    else
        read -ra names <<<"${licence_modules[$licence]}"
        framework_terms+="; $(name_list "${names[@]}") under $licence"
    fi
done

sdk_version=$(sed -n 's/^#define kVstVersionString[[:space:]]*"\(.*\)".*/\1/p' "$(readable "$vst3_sdk/pluginterfaces/vst/vsttypes.h")")
[ -n "$sdk_version" ] || fail "no kVstVersionString in the VST3 SDK"
sdk_terms=$(sdk_licence "$vst3_sdk/LICENSE.txt")
sdk_base_licence="$vst3_sdk/base/LICENSE.txt"
if [ -e "$sdk_base_licence" ]; then
    base_terms=$(sdk_licence "$sdk_base_licence")
    [ "$base_terms" = "$sdk_terms" ] || sdk_terms+="; its base library under $base_terms"
fi
noto=$(font_package @expo-google-fonts/noto-sans-jp)
grotesk=$(font_package @expo-google-fonts/space-grotesk)

case "$platform" in
    linux) platform_name="Linux x64" ;;
    windows)
        platform_name="Windows x64"
        notices="$windows_deps/share/halvorn-notices"
        # The Debian sources the Windows build compiled, as it recorded them.
        source_version() {
            sed -n "s/^$1 //p" "$(readable "$notices/sources")" | grep . || fail "$notices/sources records no $1"
        }
        png_version=$(source_version libpng1.6)
        jpeg_version=$(source_version libjpeg-turbo)
        zlib_version=$(package_version libz-mingw-w64-dev)
        mingw_version=$(package_version mingw-w64-x86-64-dev)
        gcc_version=$(package_version g++-mingw-w64-x86-64-posix) ;;
esac

{
    echo "Halvorn Oriel Vault $version, $platform_name module: third-party notices"
    echo
    echo "Halvorn Oriel Vault is free software under the GNU General Public License, version 3 or (at"
    echo "your option) any later version; see LICENSE. The module also holds the components below,"
    echo "each under its own licence. Their notices follow, as their licences ask."
    echo
    echo "  JUCE framework                      $framework_version${framework_source:+, Debian source package $framework_source}"
    echo "  VST3 SDK (inside the framework)     $sdk_version"
    echo "  Noto Sans JP font (Latin subset)    $noto"
    echo "  Space Grotesk font                  $grotesk"
    if [ "$platform" = windows ]; then
        echo "  libpng                              Debian source libpng1.6 $png_version"
        echo "  libjpeg-turbo                       Debian source libjpeg-turbo $jpeg_version"
        echo "  zlib                                Debian libz-mingw-w64-dev $zlib_version"
        echo "  MinGW-w64 runtime and winpthreads   Debian mingw-w64-x86-64-dev $mingw_version"
        echo "  GCC runtime (libstdc++, libgcc)     Debian g++-mingw-w64-x86-64-posix $gcc_version"
    fi

    component "JUCE framework" \
        "$framework_version${framework_source:+, as Debian packages it: source package $framework_source}" \
        "$framework_terms"
    echo "Compiled from source into the module: the modules juce_audio_processors, juce_audio_formats,"
    echo "juce_gui_basics, the VST3 plug-in client and the modules they depend on."
    # Each licence's notice as its modules' headers word it, each distinct wording once.
    for licence in "${framework_licences[@]}"; do
        [ -n "${licence_modules[$licence]:-}" ] || continue
        echo
        case "$licence" in
            GPL-3.0) echo "The notice of the GPL-3.0 modules (the GNU General Public License version 3 is the text in LICENSE):" ;;
            AGPL-3.0) echo "The notice of the AGPL-3.0 modules (the GNU Affero General Public License version 3, published at https://www.gnu.org/licenses/agpl-3.0.html):" ;;
            *) echo "The notice of the $licence modules:" ;;
        esac | wrapped 0
        declare -A notice_seen=()
        for name in ${licence_modules[$licence]}; do
            notice=${module_notice[$name]}
            [ -z "${notice_seen[$notice]:-}" ] || continue
            [ ${#notice_seen[@]} -eq 0 ] || echo
            notice_seen[$notice]=1
            echo "$notice"
        done
        unset notice_seen
    done

    component "VST3 SDK (Steinberg Media Technologies), as the framework carries it" "$sdk_version" "$sdk_terms"
    cat "$(readable "$vst3_sdk/LICENSE.txt")"
    if [ -e "$sdk_base_licence" ]; then
        echo
        echo "The base library (base/):"
        cat "$sdk_base_licence"
    fi

    component "Noto Sans JP (Latin subset, embedded in the module)" "$noto" "SIL Open Font License 1.1"
    cat "$(readable "$source_dir/resources/fonts/OFL-NotoSansJP.txt")"

    component "Space Grotesk (embedded in the module)" "$grotesk" "SIL Open Font License 1.1"
    cat "$(readable "$source_dir/resources/fonts/OFL-SpaceGrotesk.txt")"

    if [ "$platform" = windows ]; then
        sysroot=/usr/x86_64-w64-mingw32

        component "libpng" "Debian source package libpng1.6 $png_version" \
            "PNG Reference Library License versions 2 and 1" "libpng.a"
        cat "$(readable "$notices/libpng1.6/LICENSE")"

        component "libjpeg-turbo" "Debian source package libjpeg-turbo $jpeg_version" \
            "IJG License, BSD-3-Clause and Zlib, as its LICENSE.md sets out" "libjpeg.a"
        echo "This software is based in part on the work of the Independent JPEG Group."
        echo
        cat "$(readable "$notices/libjpeg-turbo/LICENSE.md")"
        echo
        echo "The IJG License, from README.ijg:"
        echo
        excerpt "LEGAL ISSUES" "assumed by the product vendor." "$notices/libjpeg-turbo/README.ijg"

        component "zlib" "Debian package libz-mingw-w64-dev $zlib_version" "Zlib" "libz.a"
        leading_comment "$(readable "$sysroot/include/zlib.h")"

        component "MinGW-w64 runtime and winpthreads" \
            "Debian package mingw-w64-x86-64-dev $mingw_version" \
            "ZPL-2.1, public domain and others, file by file as below" \
            "libmingw32.a libmingwex.a libmsvcrt.a libuuid.a libpthread.a dllcrt2.o"
        echo "Debian's record of the MinGW-w64 sources' licences:"
        echo
        cat "$(readable /usr/share/doc/mingw-w64-x86-64-dev/copyright)"

        component "GCC runtime libraries (libstdc++, libgcc)" \
            "Debian package g++-mingw-w64-x86-64-posix $gcc_version" \
            "GPL-3.0-or-later with the GCC Runtime Library Exception 3.1" \
            "libstdc++.a libgcc.a libgcc_eh.a crtbegin.o crtend.o"
        echo "The exception allows the compiled module to be conveyed under terms of its own choice:"
        echo
        excerpt "GCC RUNTIME LIBRARY EXCEPTION" "requirements of the license of GCC." \
            /usr/share/doc/gcc-mingw-w64-base/copyright
    fi

    if [ "$platform" = linux ]; then
        echo
        rule
        echo "Shared libraries the module needs: not shipped with it, the system provides them"
        echo "(Debian/Ubuntu packages in brackets)"
        rule
        "$(dirname "$0")/linux-libraries.sh" "$module" | sed 's/^/  /'
    fi
} >"$out.partial"
mv "$out.partial" "$out"
