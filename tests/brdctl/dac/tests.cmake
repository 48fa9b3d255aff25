kavrel_test(brdctl_format_pattern_test SOURCES brdctl/dac/format_pattern_test.cpp LIBS brdctl_revd_internal)
kavrel_test(brdctl_dac_session_test
  SOURCES brdctl/dac/dac_session_test.cpp LIBS brdctl_revd_internal hostlink kavrel_emu)
