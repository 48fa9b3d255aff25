set(CLOCK_TEST_LIBS brdctl_revd_internal hostlink kavrel_emu)
kavrel_test(brdctl_pll_configuration_test SOURCES brdctl/clock/pll_configuration_test.cpp LIBS ${CLOCK_TEST_LIBS})
kavrel_test(brdctl_pll_mif_stream_test SOURCES brdctl/clock/pll_mif_stream_test.cpp LIBS brdctl_revd_internal)
