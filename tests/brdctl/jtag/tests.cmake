# The JTAG engine and configuration exist in the earlier board's library only.
kavrel_test(brdctl_jtag_configuration_test
  SOURCES brdctl/jtag/configuration_test.cpp LIBS ${EARLY_TEST_LIBS})
kavrel_test(brdctl_jtag_engine_test
  SOURCES brdctl/jtag/engine_test.cpp LIBS ${EARLY_TEST_LIBS})
