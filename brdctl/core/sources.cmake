list(APPEND BRDCTL_SHARED_SOURCES core/library_state.cpp core/bitbang_frame.cpp core/timed_read.cpp
     core/bitbang_exchange.cpp core/ftdi_write.cpp core/selection.cpp core/side_channel.cpp core/ftdi_init.cpp
     core/discovery.cpp core/library_version.cpp core/diagnostic_log.cpp core/remove_blanks.cpp)
list(APPEND BRDCTL_REVD_SOURCES core/registers.cpp core/board_control.cpp core/connection.cpp core/fx3_serial_match.cpp
     core/firmware_queries.cpp)
list(APPEND BRDCTL_REVD_SOURCES core/board_profile.cpp)
# The earlier board: its profile, selection without FX3, and the exports it
# has nothing behind.
list(APPEND BRDCTL_EARLY_SOURCES core/board_profile_early.cpp core/connection_early.cpp core/unsupported_exports_early.cpp)
