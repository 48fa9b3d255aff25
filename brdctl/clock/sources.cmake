# Fabric PLL, MIF stream, reference clock and the transceiver reconfiguration
# controller with its streamer: the revision-D board's FX3 registers.
list(APPEND BRDCTL_REVD_SOURCES clock/pll_mif_stream.cpp clock/pll_configuration.cpp clock/reconfiguration_controller.cpp)
# The earlier board's clock configuration over the SPI bridge.
list(APPEND BRDCTL_EARLY_SOURCES clock/pll_configuration_early.cpp)
