# Sources of this room: list(APPEND BRDCTL_SHARED_SOURCES|BRDCTL_REVD_SOURCES|BRDCTL_EARLY_SOURCES early/...)
# The JTAG engine and the FPGA configuration over the bridge's port D.
list(APPEND BRDCTL_EARLY_SOURCES
  early/jtag_pins.cpp early/jtag_tap.cpp early/jtag_device_table.cpp early/jtag_chain.cpp early/jtag_program.cpp
  early/jtag_configuration.cpp)
