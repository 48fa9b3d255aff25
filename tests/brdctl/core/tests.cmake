kavrel_test(brdctl_registers_test
  SOURCES brdctl/core/registers_test.cpp support/temp_file.cpp
  LIBS brdctl_revd_internal hostlink kavrel_emu)
kavrel_test(brdctl_side_channel_test SOURCES brdctl/core/side_channel_test.cpp LIBS brdctl_revd_internal kavrel_emu)
kavrel_test(brdctl_ftdi_port_test SOURCES brdctl/core/ftdi_port_test.cpp LIBS brdctl_revd_internal kavrel_emu)
kavrel_test(brdctl_discovery_test SOURCES brdctl/core/discovery_test.cpp LIBS brdctl_revd_internal kavrel_emu)
kavrel_test(brdctl_connection_test SOURCES brdctl/core/connection_test.cpp LIBS brdctl_revd_internal kavrel_emu)
