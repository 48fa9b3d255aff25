list(APPEND EMU_SOURCES fpga/fpga.cpp fpga/identity.cpp)
