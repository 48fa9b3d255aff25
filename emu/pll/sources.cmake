list(APPEND EMU_SOURCES pll/fabric_pll.cpp pll/api.cpp)
