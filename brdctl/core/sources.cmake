list(APPEND BRDCTL_SHARED_SOURCES core/context.cpp)
list(APPEND BRDCTL_REVD_SOURCES core/registers.cpp core/board_control.cpp)
