kavrel_test(brdctl_registers_test
  SOURCES brdctl/core/registers_test.cpp
  LIBS brdctl_revd_internal hostlink kavrel_emu)
kavrel_test(brdctl_side_channel_test SOURCES brdctl/core/side_channel_test.cpp LIBS brdctl_revd_internal kavrel_emu)
kavrel_test(brdctl_ftdi_port_test SOURCES brdctl/core/ftdi_port_test.cpp LIBS brdctl_revd_internal kavrel_emu)
kavrel_test(brdctl_discovery_test SOURCES brdctl/core/discovery_test.cpp LIBS brdctl_revd_internal kavrel_emu)
kavrel_test(brdctl_connection_test SOURCES brdctl/core/connection_test.cpp LIBS brdctl_revd_internal kavrel_emu)
# The earlier board's variants: these programs link brdctl_early_internal
# (never the revision-D library), the FTDI layer and the virtual board.
kavrel_test(brdctl_early_selection_test SOURCES brdctl/core/selection_early_test.cpp LIBS ${EARLY_TEST_LIBS})
# Which names each library exports, loaded as a program would.
kavrel_test(brdctl_early_exports_test SOURCES brdctl/core/exports_early_test.cpp)
add_dependencies(brdctl_early_exports_test brdctl_early brdctl_revd)
target_compile_definitions(brdctl_early_exports_test PRIVATE KAVREL_EARLY_LIBRARY="$<TARGET_FILE:brdctl_early>"
                                                             KAVREL_REVD_LIBRARY="$<TARGET_FILE:brdctl_revd>")
