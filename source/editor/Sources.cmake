# Editor sources, compiled into the plug-in's shared code.
target_sources(HalvornOrielVault PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ReverbProduct.cpp
)
