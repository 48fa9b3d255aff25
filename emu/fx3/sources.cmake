list(APPEND EMU_SOURCES fx3/fx3.cpp)
