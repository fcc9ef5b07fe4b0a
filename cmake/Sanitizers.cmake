# Sanitizer builds, each in a build folder of its own (scripts/test.sh --sanitize, scripts/fuzz.sh).
# The flags go on every target, the framework's modules and the plug-in module included, so that
# a fault inside the framework on the project's behalf is seen as well.
#
#   address   AddressSanitizer (with its leak check) and UndefinedBehaviorSanitizer; any
#             undefined behaviour ends the program
#   thread    ThreadSanitizer
#   fuzzer    the fuzz targets in fuzz/: libFuzzer's coverage, AddressSanitizer and
#             UndefinedBehaviorSanitizer

set(HOV_SANITIZE "" CACHE STRING "Build with a sanitizer: address, thread or fuzzer (empty: none)")
set_property(CACHE HOV_SANITIZE PROPERTY STRINGS "" address thread fuzzer)

if(HOV_SANITIZE STREQUAL "")
    return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "HOV_SANITIZE needs clang (configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
endif()

# Any undefined behaviour ends the program at once (see Plugin.cmake for the framework's
# exceptions).
if(HOV_SANITIZE STREQUAL "address")
    set(hov_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined)
elseif(HOV_SANITIZE STREQUAL "thread")
    set(hov_sanitizers -fsanitize=thread)
elseif(HOV_SANITIZE STREQUAL "fuzzer")
    set(hov_sanitizers -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
else()
    message(FATAL_ERROR "HOV_SANITIZE is \"${HOV_SANITIZE}\"; use address, thread or fuzzer")
endif()

# Frame pointers for whole stacks in every report, and line tables (cheap to build) for the file
# and line of each frame.
add_compile_options(${hov_sanitizers} -fno-omit-frame-pointer -gline-tables-only)
add_link_options(${hov_sanitizers})
