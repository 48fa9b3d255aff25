list(APPEND EMU_SOURCES jtag/api.cpp jtag/fpga_device.cpp jtag/jtag_chain.cpp jtag/tap_controller.cpp)
