list(APPEND EMU_SOURCES bridge/api.cpp bridge/bridge.cpp bridge/bridge_port.cpp bridge/ftdi_transport.cpp
     bridge/port_mode.cpp bridge/mpsse_mode.cpp bridge/spi_slave.cpp)
