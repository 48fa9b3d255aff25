list(APPEND EMU_SOURCES playback/playback_engine.cpp)
