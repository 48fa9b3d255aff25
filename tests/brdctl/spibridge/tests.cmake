kavrel_test(brdctl_spi_bridge_protocol_test SOURCES brdctl/spibridge/protocol_test.cpp LIBS brdctl_revd_internal)
kavrel_test(brdctl_spi_bridge_byte_access_test
  SOURCES brdctl/spibridge/byte_access_test.cpp LIBS brdctl_revd_internal hostlink kavrel_emu)
kavrel_test(brdctl_altera_spi_command_test
  SOURCES brdctl/spibridge/altera_spi_command_test.cpp LIBS brdctl_revd_internal hostlink kavrel_emu)
# The earlier board's variants: these programs link brdctl_early_internal
# (never the revision-D library), the FTDI layer and the virtual board.
kavrel_test(brdctl_early_spi_paths_test SOURCES brdctl/spibridge/spi_paths_early_test.cpp LIBS ${EARLY_TEST_LIBS})
