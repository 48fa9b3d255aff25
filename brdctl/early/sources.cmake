# Sources of this room: list(APPEND BRDCTL_SHARED_SOURCES|BRDCTL_REVD_SOURCES|BRDCTL_EARLY_SOURCES early/...)
# The JTAG engine and the FPGA configuration over the bridge's port D.
list(APPEND BRDCTL_EARLY_SOURCES
  early/jtag_pins.cpp early/jtag_tap.cpp early/jtag_device_table.cpp early/jtag_chain.cpp early/jtag_program.cpp
  early/jtag_configuration.cpp)
# The earlier board: selection without FX3, the exports it has nothing
# behind.
list(APPEND BRDCTL_EARLY_SOURCES
  early/board_selection.cpp early/stub_exports.cpp early/clock_configuration.cpp early/status_poll.cpp early/closed_eye_report.cpp
  early/ber_scan.cpp)
# Sessions, capture and playback: the readbacks and uploads go through the
# staging areas.
list(APPEND BRDCTL_EARLY_SOURCES
  early/adc_session.cpp early/dac_session.cpp early/capture_start.cpp early/staged_readback.cpp
  early/dac_configuration.cpp early/playback_plan.cpp early/staged_uploads.cpp)
