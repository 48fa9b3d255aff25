# Sources of this room: list(APPEND BRDCTL_SHARED_SOURCES|BRDCTL_REVD_SOURCES|BRDCTL_EARLY_SOURCES clock/...)
# Fabric PLL, MIF stream and streamer: the revision-D board's FX3 registers.
list(APPEND BRDCTL_REVD_SOURCES
  clock/pll_mif_stream.cpp clock/pll_configuration.cpp clock/pll_reference_clock.cpp clock/streamer_config.cpp)
# The SPI-bridge path serves both builds; the earlier board adds a transport.
list(APPEND BRDCTL_SHARED_SOURCES
  clock/avalon_transaction.cpp clock/avalon_packets.cpp clock/spi_bridge_escape.cpp clock/spi_bridge_bitbang.cpp
  clock/spi_bridge_transaction.cpp clock/spi_bridge_byte_access.cpp clock/spi_bridge_exports.cpp)
