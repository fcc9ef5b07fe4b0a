# The plug-in. Its shared-code static library holds JUCE's modules and every framework-side
# source once; the VST3 module, the tests and the tools all link that one library.

juce_add_plugin(HalvornOrielVault
    PRODUCT_NAME "Halvorn Oriel Vault"
    COMPANY_NAME "HALVORN"
    COMPANY_WEBSITE ""
    COMPANY_EMAIL ""
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE Hlvn
    PLUGIN_CODE HOVR
    FORMATS VST3
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(HalvornOrielVault PRIVATE
    source/processor/AbSlots.cpp
    source/processor/GuardedXml.cpp
    source/processor/HeardSettings.cpp
    source/processor/LinkedChanges.cpp
    source/processor/ParameterLayout.cpp
    source/processor/ParameterLinks.cpp
    source/processor/PluginProcessor.cpp
    source/processor/PresetCatalogue.cpp
    source/processor/PresetFiles.cpp
    source/processor/PresetTracking.cpp
    source/processor/PresetValues.cpp
    source/processor/SpeakerBeds.cpp
    source/processor/StatePersistence.cpp
)

include(${CMAKE_CURRENT_SOURCE_DIR}/source/ui/Sources.cmake)
include(${CMAKE_CURRENT_SOURCE_DIR}/source/editor/Sources.cmake)

target_include_directories(HalvornOrielVault PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR}/source/processor
    ${CMAKE_CURRENT_SOURCE_DIR}/source/editor
    ${CMAKE_CURRENT_SOURCE_DIR}/source/ui)

# Public, so the VST3 wrapper and every test or tool compile JUCE's headers with the same
# configuration the modules were built with.
target_compile_definitions(HalvornOrielVault PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

target_link_libraries(HalvornOrielVault
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_gui_basics
    PUBLIC
        hov_engine
        hov_presets
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# The project's own warnings reach the framework's headers, which are its makers' to keep clean:
# for the project's sources they are system headers (GCC then ignores the plain -I of the same
# folder). The shared code compiles the framework's modules too, which are left as they are.
# The SDK's folder is the one the framework's layout puts it in (FrameworkLayout.cmake).
set(HOV_FRAMEWORK_HEADERS ${JUCE_MODULES_DIR} ${HOV_VST3_SDK_DIR})
get_target_property(hov_shared_sources HalvornOrielVault SOURCES)
list(FILTER hov_shared_sources INCLUDE REGEX "^(${CMAKE_CURRENT_SOURCE_DIR}/)?source/")
list(TRANSFORM HOV_FRAMEWORK_HEADERS PREPEND -isystem OUTPUT_VARIABLE hov_framework_as_system)
set_property(SOURCE ${hov_shared_sources} APPEND PROPERTY COMPILE_OPTIONS
    $<TARGET_PROPERTY:hov_own_warnings,INTERFACE_COMPILE_OPTIONS> ${hov_framework_as_system})

# Lets tests and tools see the module headers of the shared code without re-linking the
# module sources (which would compile them a second time).
function(hov_link_shared_code target)
    target_link_libraries(${target} PRIVATE HalvornOrielVault hov_own_warnings)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:HalvornOrielVault,INCLUDE_DIRECTORIES>)
    target_include_directories(${target} SYSTEM PRIVATE ${HOV_FRAMEWORK_HEADERS})
endfunction()

# What a VST3 host is given to load the built plug-in: the bundle folder, except on Windows, where
# the framework's hosting opens the module file inside the bundle.
set(HOV_VST3_BUNDLE "$<GENEX_EVAL:$<TARGET_PROPERTY:HalvornOrielVault_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
if(WIN32)
    string(APPEND HOV_VST3_BUNDLE "/Contents/x86_64-win/Halvorn Oriel Vault.vst3")
endif()

# Debian's framework carries no copies of zlib, libpng and libjpeg, and its CMake links the
# system ones on Linux only.
if(WIN32)
    find_package(ZLIB REQUIRED)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    target_link_libraries(HalvornOrielVault PRIVATE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
endif()

# The module exports its VST3 entry points only (Windows exports just the framework's marked
# entry points already): the engine, the fonts and the library instantiations stay inside it.
if(UNIX AND NOT APPLE)
    set(HOV_EXPORTS_MAP ${CMAKE_CURRENT_LIST_DIR}/vst3-exports.map)
    target_link_options(HalvornOrielVault_VST3 PRIVATE "LINKER:--version-script=${HOV_EXPORTS_MAP}")
    set_property(TARGET HalvornOrielVault_VST3 APPEND PROPERTY LINK_DEPENDS ${HOV_EXPORTS_MAP})
endif()

# A sanitizer build's module takes the sanitizer's runtime from the program that loads it (a
# host of the same build), so its references to the runtime stay open when it is linked.
if(NOT HOV_SANITIZE STREQUAL "")
    target_link_options(HalvornOrielVault_VST3 PRIVATE "LINKER:-z,undefs")
    # Three of the framework's sources hold findings of undefined behaviour that are listed, with
    # the reason for each, in tests/sanitizers/suppressions.txt: its channel sets, its VST3
    # hosting (the speaker mapping it shares with the wrapper) and its VST3 wrapper. The
    # sanitizer's runtime can skip a listed finding only in code whose checks may recover, so in
    # these the checks recover; halt_on_error (scripts/sanitizer-env.sh) still ends the program at
    # any finding that is not listed, and the project's own code never recovers.
    set_property(SOURCE "${JUCE_MODULES_DIR}/juce_audio_basics/juce_audio_basics.cpp"
                        "${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors.cpp"
                        "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp"
                 APPEND PROPERTY COMPILE_OPTIONS -fsanitize-recover=undefined)
endif()
