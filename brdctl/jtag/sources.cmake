# The JTAG engine and the FPGA configuration over the bridge's port D: the
# earlier board only.
list(APPEND BRDCTL_EARLY_SOURCES
  jtag/pins.cpp jtag/tap.cpp jtag/chain.cpp jtag/program.cpp jtag/configuration.cpp)
