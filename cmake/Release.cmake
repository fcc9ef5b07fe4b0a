# What a built VST3 bundle carries besides the module: the licence and the third-party notices,
# in Contents/Resources, so a bundle copied on its own still has them. The plug-in never reads
# them.

set(HOV_BUNDLE_DIR "$<GENEX_EVAL:$<TARGET_PROPERTY:HalvornOrielVault_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
set(HOV_BUNDLE_RESOURCES "${HOV_BUNDLE_DIR}/Contents/Resources")

if(WIN32)
    # The notices of the Windows module name its static libraries; a test compares them with
    # the archives the linker really took, from its map.
    set(HOV_MODULE_LINK_MAP "${CMAKE_BINARY_DIR}/HalvornOrielVault_VST3.map")
    target_link_options(HalvornOrielVault_VST3 PRIVATE "LINKER:-Map=${HOV_MODULE_LINK_MAP}")
    set(HOV_NOTICES_PLATFORM windows)
    set(HOV_NOTICES_INPUT "${HOV_WINDOWS_DEPS}")
else()
    # The Linux notices list the shared libraries the module names.
    set(HOV_NOTICES_PLATFORM linux)
    set(HOV_NOTICES_INPUT "$<TARGET_FILE:HalvornOrielVault_VST3>")
endif()

# The files are written whenever the module is linked, and a change to what they are made of
# links it again.
set_property(TARGET HalvornOrielVault_VST3 APPEND PROPERTY LINK_DEPENDS
    "${PROJECT_SOURCE_DIR}/LICENSE"
    "${PROJECT_SOURCE_DIR}/tools/release/write-notices.sh"
    "${PROJECT_SOURCE_DIR}/tools/release/linux-libraries.sh"
    "${PROJECT_SOURCE_DIR}/resources/fonts/README.md")
add_custom_command(TARGET HalvornOrielVault_VST3 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${HOV_BUNDLE_RESOURCES}"
    COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/LICENSE" "${HOV_BUNDLE_RESOURCES}/LICENSE"
    COMMAND bash "${PROJECT_SOURCE_DIR}/tools/release/write-notices.sh" ${HOV_NOTICES_PLATFORM}
        "${HOV_BUNDLE_RESOURCES}/THIRD-PARTY-NOTICES" "${PROJECT_VERSION}" "${PROJECT_SOURCE_DIR}"
        "${JUCE_MODULES_DIR}" "${HOV_VST3_SDK_DIR}" "${HOV_NOTICES_INPUT}"
    VERBATIM)
