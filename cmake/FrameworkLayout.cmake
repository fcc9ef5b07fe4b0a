# Where the framework keeps the VST3 SDK, found from its modules folder as its CMake package
# reports it (JUCE_MODULES_DIR): under juce_audio_processors up to JUCE 7, under
# juce_audio_processors_headless from JUCE 8 on. Sets HOV_VST3_SDK_DIR.
#
# Run on its own it prints the folder, so the notices' tests find it as the build does:
#   cmake -D JUCE_MODULES_DIR=<folder> -P cmake/FrameworkLayout.cmake

set(HOV_VST3_SDK_DIR "")
foreach(module IN ITEMS juce_audio_processors_headless juce_audio_processors)
    set(candidate "${JUCE_MODULES_DIR}/${module}/format_types/VST3_SDK")
    if(EXISTS "${candidate}/pluginterfaces/vst/vsttypes.h")
        set(HOV_VST3_SDK_DIR "${candidate}")
        break()
    endif()
endforeach()

if(NOT HOV_VST3_SDK_DIR)
    message(FATAL_ERROR "No VST3 SDK in the framework's modules \"${JUCE_MODULES_DIR}\", under "
        "juce_audio_processors_headless or juce_audio_processors")
endif()

if(CMAKE_SCRIPT_MODE_FILE)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${HOV_VST3_SDK_DIR}")
endif()
