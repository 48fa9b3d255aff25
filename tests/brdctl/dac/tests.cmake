kavrel_test(brdctl_format_pattern_test SOURCES brdctl/dac/format_pattern_test.cpp LIBS brdctl_revd_internal)
kavrel_test(brdctl_dac_session_test
  SOURCES brdctl/dac/dac_session_test.cpp LIBS brdctl_revd_internal hostlink kavrel_emu)
kavrel_test(brdctl_dac_configuration_test
  SOURCES brdctl/dac/dac_configuration_test.cpp LIBS brdctl_revd_internal hostlink kavrel_emu)
kavrel_test(brdctl_pattern_conversion_test
  SOURCES brdctl/dac/pattern_conversion_test.cpp LIBS brdctl_revd_internal hostlink kavrel_emu)
kavrel_test(brdctl_playback_start_test
  SOURCES brdctl/dac/playback_start_test.cpp LIBS brdctl_revd_internal hostlink kavrel_emu)
kavrel_test(brdctl_pattern_upload_test
  SOURCES brdctl/dac/pattern_upload_test.cpp LIBS brdctl_revd_internal hostlink kavrel_emu)
kavrel_test(brdctl_staged_upload_test
  SOURCES brdctl/dac/staged_upload_test.cpp LIBS brdctl_revd_internal hostlink kavrel_emu)
kavrel_test(brdctl_pattern_text_test SOURCES brdctl/dac/pattern_text_test.cpp LIBS brdctl_revd_internal)
kavrel_test(brdctl_text_masks_test SOURCES brdctl/dac/text_masks_test.cpp LIBS brdctl_revd_internal)
kavrel_test(brdctl_uniform_windows_test SOURCES brdctl/dac/uniform_windows_test.cpp LIBS brdctl_revd_internal)
# The earlier board's variants: these programs link brdctl_early_internal
# (never the revision-D library), the FTDI layer and the virtual board.
kavrel_test(brdctl_early_playback_test
  SOURCES brdctl/dac/playback_early_test.cpp LIBS ${EARLY_TEST_LIBS})
