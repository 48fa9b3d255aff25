list(APPEND EMU_SOURCES ddr/ddr.cpp ddr/source.cpp ddr/tones_source.cpp)
