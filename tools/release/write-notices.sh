#!/usr/bin/env bash
# Writes THIRD-PARTY-NOTICES for one built module: every component built or linked into it, with
# its version as built, its licence and the notice that licence asks copies to carry. Notices are
# copied from the components' own files (the framework's sources, the fonts' licence files, the
# Debian packages and sources the Windows libraries were built from), never retyped.
#
#   write-notices.sh linux   OUT VERSION SOURCE_DIR JUCE_MODULES_DIR MODULE
#   write-notices.sh windows OUT VERSION SOURCE_DIR JUCE_MODULES_DIR WINDOWS_DEPS
#
# Each statically linked component names its archives and objects on a "Linked in statically:"
# line; the Windows build's tests compare those lines with the module's link map.
set -euo pipefail

platform=$1 out=$2 version=$3 source_dir=$4 juce_modules=$5
case "$platform" in
    linux) module=$6 ;;
    windows) windows_deps=$6 ;;
    *) echo "usage: $0 linux|windows OUT VERSION SOURCE_DIR JUCE_MODULES_DIR MODULE|WINDOWS_DEPS" >&2; exit 2 ;;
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

# component TITLE VERSION LICENCE [LINKED_FILES]: a component's header.
component() {
    echo
    rule
    echo "$1"
    rule
    echo "Version: $2"
    echo "Licence: $3"
    [ -z "${4:-}" ] || echo "Linked in statically: $4"
    echo
}

vst3_sdk="$juce_modules/juce_audio_processors/format_types/VST3_SDK"
framework_version=$(package_version juce-modules-source)
sdk_version=$(sed -n 's/^#define kVstVersionString[[:space:]]*"\(.*\)".*/\1/p' "$(readable "$vst3_sdk/pluginterfaces/vst/vsttypes.h")")
[ -n "$sdk_version" ] || fail "no kVstVersionString in the VST3 SDK"
juce_version=$(sed -n 's/^ *version: *//p' "$(readable "$juce_modules/juce_core/juce_core.h")" | grep .) \
    || fail "juce_core.h names no version"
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
    echo "  JUCE framework                      Debian juce-modules-source $framework_version"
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
        "JUCE $juce_version, as Debian packages it: juce-modules-source $framework_version" \
        "GPL-3.0 (this project's choice among the framework's licences); juce_core, juce_events and
         juce_audio_basics under ISC"
    echo "Compiled from source into the module: the modules juce_audio_processors, juce_audio_formats,"
    echo "juce_gui_basics, the VST3 plug-in client and the modules they depend on."
    echo
    echo "The notice of the GPL-3.0 modules (the GNU General Public License version 3 is the text in"
    echo "LICENSE):"
    leading_comment "$(readable "$juce_modules/juce_gui_basics/juce_gui_basics.h")"
    echo
    echo "The notice of the ISC modules:"
    leading_comment "$(readable "$juce_modules/juce_core/juce_core.h")"

    component "VST3 SDK (Steinberg Media Technologies), as the framework carries it" "$sdk_version" \
        "GPL-3.0 (chosen from the SDK's dual licence); its base library under BSD-3-Clause"
    cat "$(readable "$vst3_sdk/LICENSE.txt")"
    echo
    echo "The base library (base/):"
    cat "$(readable "$vst3_sdk/base/LICENSE.txt")"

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
