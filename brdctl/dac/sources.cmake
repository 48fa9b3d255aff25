list(APPEND BRDCTL_SHARED_SOURCES dac/format_pattern.cpp dac/dac_session_values.cpp)
list(APPEND BRDCTL_REVD_SOURCES dac/dac_session.cpp)
