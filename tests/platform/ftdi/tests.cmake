kavrel_test(ftdi_chip_naming_test
  SOURCES platform/ftdi/chip_naming_test.cpp ${KAVREL_SOURCE_DIR}/platform/ftdi/chip_naming.cpp)
kavrel_test(ftdi_handle_table_test
  SOURCES platform/ftdi/handle_table_test.cpp ${KAVREL_SOURCE_DIR}/platform/ftdi/handle_table.cpp)
kavrel_test(ftdi_layer_test SOURCES platform/ftdi/ftdi_layer_test.cpp LIBS kavrel_ftdi kavrel_emu)
