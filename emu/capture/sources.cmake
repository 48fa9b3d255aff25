list(APPEND EMU_SOURCES capture/capture_engine.cpp)
