# Editor sources, compiled into the plug-in's shared code.
target_sources(HalvornOrielVault PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/EditorInteraction.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorPainting.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorWindowSize.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MeterView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetBrowser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReverbProduct.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowScale.cpp
)
