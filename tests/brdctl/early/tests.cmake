set(EARLY_TEST_LIBS brdctl_early_internal kavrel_ftdi kavrel_emu)
kavrel_test(brdctl_jtag_configuration_test
  SOURCES brdctl/early/jtag_configuration_test.cpp support/temp_file.cpp LIBS ${EARLY_TEST_LIBS})
kavrel_test(brdctl_jtag_engine_test
  SOURCES brdctl/early/jtag_engine_test.cpp support/temp_file.cpp LIBS ${EARLY_TEST_LIBS})
