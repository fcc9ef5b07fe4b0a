#!/usr/bin/env bash
# Cross-builds the plug-in for 64-bit Windows with MinGW-w64 and writes
# out/Halvorn-Oriel-Vault-<version>-windows-x64.zip, holding the VST3 bundle ready to copy to
# C:\Program Files\Common Files\VST3, its licence and notices, the changelog, a README.txt and the
# user guide, and beside it the source archive out/Halvorn-Oriel-Vault-<version>-source.tar.gz that
# the zip's README.txt points to.
#
#   scripts/build-windows.sh          the bundle and the zip
#   scripts/build-windows.sh --test   also builds every test and runs them under Wine, and checks
#                                     the zip's contents
#
# libpng, libjpeg, GoogleTest and Google Benchmark are built for Windows once, from Debian's own
# sources, into a prefix outside the tree ($HOV_WINDOWS_DEPS, by default under ~/.cache).
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths inside the tree are hashed relative to it, so every clone shares the compiler cache.
export CCACHE_BASEDIR="$PWD"

run_tests=false
case "${1:-}" in
    --test) run_tests=true ;;
    "") ;;
    *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

root="$PWD"
build=build-windows
deps="${HOV_WINDOWS_DEPS:-$HOME/.cache/halvorn-oriel-vault/windows-x64-deps}"
# Names what the prefix holds; a prefix built by another recipe is rebuilt.
deps_recipe="libpng1.6 libjpeg-turbo benchmark googletest, static, recipe 1"
triplet=x86_64-w64-mingw32

scripts/install-deps.sh \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    mingw-w64-x86-64-dev libz-mingw-w64-dev googletest wine wine64 dpkg-dev zip unzip

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

# apt-get source needs a deb-src entry for the release: when there is none, one is copied from
# the release's deb entries, so sources come from wherever apt already gets packages.
deb_src_file=/etc/apt/sources.list.d/halvorn-oriel-vault-deb-src.sources
ensure_deb_src() {
    local stanzas
    stanzas="$(scripts/derive-deb-src.sh)"
    [ -n "$stanzas" ] || return 0
    echo "Adding deb-src entries to $deb_src_file"
    printf '%s\n' "# Written by Halvorn Oriel Vault's scripts/build-windows.sh from the deb entries." \
        "$stanzas" | "${sudo_cmd[@]}" tee "$deb_src_file" >/dev/null
    "${sudo_cmd[@]}" apt-get update -q
}

# Unpacks the source package $1 into the current folder, in the newest version the archive
# serves: a mirror may list a version (a security update, say) in its index without holding its
# files, and an older version of the release builds the same libraries. The version fetched is
# added to the file $2, for the notices.
fetch_source() {
    local package="$1" record="$2" version output=""
    for version in $(apt-cache showsrc --only-source "$package" | sed -n 's/^Version: //p' | sort -ruV); do
        if output="$(apt-get source -q "$package=$version" 2>&1)"; then
            echo "$package $version" >>"$record"
            return 0
        fi
        echo "apt-get source could not fetch $package $version; trying the next version down"
    done
    echo "$output" | grep '^E:' >&2 || true
    echo "error: apt-get source cannot fetch any version of $package" >&2
    return 1
}

# A CMake project built for Windows with static libraries only, installed into $1.
cross_cmake() {
    local prefix="$1" source="$2"
    shift 2
    cmake -S "$source" -B "$source/build-windows" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows-x64-mingw.cmake" \
        -DHOV_WINDOWS_DEPS="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
    cmake --build "$source/build-windows" --target install >/dev/null
}

build_deps() {
    ensure_deb_src
    local work staging
    work="$(mktemp -d)"
    staging="$deps.partial"
    rm -rf "$staging"
    mkdir -p "$staging"
    # The versions of the sources and their licence files, which the module's notices quote.
    local notices="$staging/share/halvorn-notices"
    mkdir -p "$notices/libpng1.6" "$notices/libjpeg-turbo"
    (
        cd "$work"
        fetch_source libpng1.6 "$notices/sources"
        fetch_source libjpeg-turbo "$notices/sources"
        fetch_source benchmark "$notices/sources"
        cp libpng1.6-*/LICENSE "$notices/libpng1.6/"
        cp libjpeg-turbo-*/LICENSE.md libjpeg-turbo-*/README.ijg "$notices/libjpeg-turbo/"

        echo "Building libpng for Windows"
        cross_cmake "$staging" "$(echo libpng1.6-*/)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF

        echo "Building libjpeg for Windows"
        local jpeg
        jpeg="$(echo libjpeg-turbo-*/)"
        cross_cmake "$staging" "$jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
            -DWITH_TURBOJPEG=OFF
        # The framework's loader includes the internal header too, and declares jpeglib.h's
        # types inside its own namespace after <windows.h> (whose rpcndr.h already defines
        # boolean globally): the typedef must not be skipped there.
        cp "$jpeg/jpegint.h" "$staging/include/"
        sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1 /* always declared, also after rpcndr.h */|' "$staging/include/jconfig.h"
        grep -q 'typedef unsigned char boolean;' "$staging/include/jconfig.h"

        echo "Building Google Benchmark for Windows"
        local benchmark
        benchmark="$(echo benchmark-*/)"
        cross_cmake "$staging" "$benchmark" -DGIT_VERSION="$(basename "$benchmark" | cut -d- -f2)" \
            -DBENCHMARK_ENABLE_TESTING=OFF \
            -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON

        echo "Building GoogleTest for Windows"
        cp -r /usr/src/googletest googletest
        cross_cmake "$staging" googletest -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON
    )
    rm -rf "$work"
    echo "$deps_recipe" >"$staging/.recipe"
    rm -rf "$deps"
    mv "$staging" "$deps"
}

# A prefix made before it kept its sources' versions and licence files is made again too.
if [ "$(cat "$deps/.recipe" 2>/dev/null)" != "$deps_recipe" ] || [ ! -f "$deps/share/halvorn-notices/sources" ]; then
    build_deps
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows-x64-mingw.cmake" -DHOV_WINDOWS_DEPS="$deps"
if $run_tests; then
    cmake --build "$build"
else
    cmake --build "$build" --target HalvornOrielVault_VST3
fi

bundle_dir="$build/HalvornOrielVault_artefacts/Release/VST3"
module="$bundle_dir/Halvorn Oriel Vault.vst3/Contents/x86_64-win/Halvorn Oriel Vault.vst3"

# Everything else is linked in: the module may import only DLLs every Windows has.
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|comctl32|imm32|shlwapi|version|winmm|ws2_32|wsock32|wininet|rpcrt4|msvcrt|dwmapi|dxgi|uxtheme|setupapi|crypt32|usp10|opengl32)\.dll$'
imports=$("$triplet-objdump" -p "$module" | sed -n 's/^\s*DLL Name: //p')
echo "The module imports: $(echo $imports)"
foreign=$(echo "$imports" | grep -viE "$system_dlls" || true)
if [ -n "$foreign" ]; then
    echo "error: the module needs DLLs Windows does not have: $(echo $foreign)" >&2
    exit 1
fi

zip_file=$(tools/release/make-archive.sh windows "$bundle_dir/Halvorn Oriel Vault.vst3" out)
echo "Wrote $zip_file: $(du -k "$zip_file" | cut -f1) KiB"
source_archive=$(tools/release/make-source-archive.sh out)
echo "Wrote $source_archive"

if $run_tests; then
    # A prefix of the build's own, made once, without the Mono and Gecko install prompts.
    export WINEPREFIX="${WINEPREFIX:-$HOME/.cache/halvorn-oriel-vault/wine}"
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        /usr/lib/wine/wine64 wineboot --init
        /usr/lib/wine/wineserver -w
    fi
    # The framework's timers (and so preset changes) run only with a display under Wine.
    xvfb-run -a -s "-screen 0 1920x1080x24" \
        ctest --test-dir "$build" --output-on-failure --timeout 900
    tests/release/check-release-archive.sh "$zip_file"
fi
