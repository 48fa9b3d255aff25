# The library's frame: its state and the shared staging, the FTDI port
# helpers and the bit-bang frame, the side channel, discovery and the
# selection both builds wrap, the diagnostic log, the library version.
list(APPEND BRDCTL_SHARED_SOURCES
  core/library_state.cpp core/ftdi_port.cpp core/bitbang_frame.cpp core/side_channel.cpp core/discovery.cpp
  core/selection.cpp core/remove_blanks.cpp core/diagnostic_log.cpp core/library_version.cpp
  core/vector_kernels.cpp)
# Revision D: its profile, registers over the FX3, connection and board control.
list(APPEND BRDCTL_REVD_SOURCES core/board_profile.cpp core/registers.cpp core/connection.cpp core/board_control.cpp)
# The earlier board: its profile, selection without FX3, and the exports it
# has nothing behind.
list(APPEND BRDCTL_EARLY_SOURCES core/board_profile_early.cpp core/connection_early.cpp core/board_control_early.cpp
  core/unsupported_exports_early.cpp)
