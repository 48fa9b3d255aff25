list(APPEND EMU_SOURCES spibridge/api.cpp spibridge/avalon_bridge.cpp spibridge/bus.cpp spibridge/register_mirror.cpp
     spibridge/spi_bridge.cpp)
