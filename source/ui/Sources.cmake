# Control kit sources, compiled into the plug-in's shared code.
target_sources(HalvornOrielVault PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Accessibility.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BarMeter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BrandPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChevronButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChoiceSegment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ColourRole.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Fonts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Knob.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KnobFace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LitState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LookAndFeel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Menus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Readout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ResizeGrip.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TitledComboBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Toggle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TopBar.cpp
)

# The kit's four faces, embedded in the module so the look never depends on installed fonts.
juce_add_binary_data(HalvornOrielVault_Fonts
    HEADER_NAME HvuiFontData.h
    NAMESPACE HvuiFontData
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/../../resources/fonts/NotoSansJP-Regular-Latin.ttf
        ${CMAKE_CURRENT_LIST_DIR}/../../resources/fonts/NotoSansJP-Bold-Latin.ttf
        ${CMAKE_CURRENT_LIST_DIR}/../../resources/fonts/SpaceGrotesk-Medium.ttf
        ${CMAKE_CURRENT_LIST_DIR}/../../resources/fonts/SpaceGrotesk-Bold.ttf)

target_link_libraries(HalvornOrielVault PRIVATE HalvornOrielVault_Fonts)
