list(APPEND EMU_SOURCES core/board.cpp core/faults.cpp core/model.cpp core/registry.cpp core/settings.cpp)
