# Tests of the earlier-board library: its programs link brdctl_early_internal
# (never the revision-D library), the FTDI layer and the virtual board.
set(EARLY_TEST_LIBS brdctl_early_internal kavrel_ftdi kavrel_emu)
kavrel_test(brdctl_jtag_configuration_test
  SOURCES brdctl/early/jtag_configuration_test.cpp support/temp_file.cpp LIBS ${EARLY_TEST_LIBS})
kavrel_test(brdctl_jtag_engine_test
  SOURCES brdctl/early/jtag_engine_test.cpp support/temp_file.cpp LIBS ${EARLY_TEST_LIBS})
kavrel_test(brdctl_early_exports_test SOURCES brdctl/early/exports_test.cpp)
add_dependencies(brdctl_early_exports_test brdctl_early brdctl_revd)
target_compile_definitions(brdctl_early_exports_test PRIVATE KAVREL_EARLY_LIBRARY="$<TARGET_FILE:brdctl_early>"
                                                             KAVREL_REVD_LIBRARY="$<TARGET_FILE:brdctl_revd>")
kavrel_test(brdctl_early_selection_test SOURCES brdctl/early/selection_test.cpp LIBS ${EARLY_TEST_LIBS})
kavrel_test(brdctl_early_spi_paths_test SOURCES brdctl/early/spi_paths_test.cpp LIBS ${EARLY_TEST_LIBS})
kavrel_test(brdctl_early_eye_scans_test
  SOURCES brdctl/early/eye_scans_test.cpp support/temp_file.cpp LIBS ${EARLY_TEST_LIBS})
kavrel_test(brdctl_early_sessions_test SOURCES brdctl/early/sessions_test.cpp LIBS ${EARLY_TEST_LIBS})
kavrel_test(brdctl_early_capture_test
  SOURCES brdctl/early/capture_test.cpp support/temp_file.cpp LIBS ${EARLY_TEST_LIBS})
kavrel_test(brdctl_early_playback_test
  SOURCES brdctl/early/playback_test.cpp support/temp_file.cpp LIBS ${EARLY_TEST_LIBS})
