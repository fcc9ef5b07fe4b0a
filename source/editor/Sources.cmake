# Editor sources, compiled into the plug-in's shared code.
target_sources(HalvornOrielVault PRIVATE
)
