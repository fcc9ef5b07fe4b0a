# Cross-builds for 64-bit Windows on Debian with MinGW-w64 GCC (posix thread model).
#
#   cmake -S . -B build-windows -G Ninja \
#       -DCMAKE_TOOLCHAIN_FILE=cmake/windows-x64-mingw.cmake -DHOV_WINDOWS_DEPS=<prefix>
#
# HOV_WINDOWS_DEPS is the prefix holding the Windows builds of libpng, libjpeg, GoogleTest and
# Google Benchmark (scripts/build-windows.sh builds it). Tests run through Wine.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HOV_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HOV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HOV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${HOV_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${HOV_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${HOV_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# try_compile projects load this file again without the cache: pass the prefix on.
if(NOT HOV_WINDOWS_DEPS)
    set(HOV_WINDOWS_DEPS "$ENV{HOV_WINDOWS_DEPS}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HOV_WINDOWS_DEPS)

# Headers, libraries and packages come only from the MinGW sysroot and the dependency prefix;
# programs (juceaide, the code generators) are the build machine's own.
set(CMAKE_FIND_ROOT_PATH /usr/${HOV_MINGW_TRIPLET} ${HOV_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The framework's modules and CMake functions are platform-neutral source; Debian's config
# also points at its Linux juceaide, which runs here on the build machine.
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "")

# Everything linked statically, so the module needs only Windows' own DLLs.
# (The platform's own setup prefers import libraries, so zlib is asked for statically.)
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test executables (and gtest discovery, if used) run under Wine, quietly and without the
# Mono and Gecko install prompts a fresh Wine prefix would otherwise raise.
find_program(HOV_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(HOV_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=" ${HOV_WINE})
endif()
