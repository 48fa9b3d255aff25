kavrel_test(brdctl_adc_session_test
  SOURCES brdctl/adc/adc_session_test.cpp LIBS brdctl_revd_internal hostlink kavrel_emu)
kavrel_test(brdctl_adc_readback_test
  SOURCES brdctl/adc/readback_memory_test.cpp
  LIBS brdctl_revd_internal hostlink kavrel_emu)
kavrel_test(brdctl_adc_fast_delivery_test
  SOURCES brdctl/adc/fast_delivery_test.cpp
  LIBS brdctl_revd_internal hostlink kavrel_emu)
kavrel_test(brdctl_adc_unpack_test SOURCES brdctl/adc/unpack_test.cpp brdctl/adc/capture_plan_test.cpp
  LIBS brdctl_revd_internal hostlink kavrel_emu)
kavrel_test(brdctl_adc_configuration_test SOURCES brdctl/adc/session_configuration_test.cpp
  LIBS brdctl_revd_internal hostlink kavrel_emu)
kavrel_test(brdctl_adc_capture_control_test SOURCES brdctl/adc/capture_control_test.cpp
  LIBS brdctl_revd_internal hostlink kavrel_emu)
kavrel_test(brdctl_adc_file_readback_test
  SOURCES brdctl/adc/readback_file_test.cpp
  LIBS brdctl_revd_internal hostlink kavrel_emu)
kavrel_test(brdctl_adc_staged_readback_test
  SOURCES brdctl/adc/staged_readback_test.cpp
  LIBS brdctl_revd_internal hostlink kavrel_emu)
# The earlier board's variants: these programs link brdctl_early_internal
# (never the revision-D library), the FTDI layer and the virtual board.
kavrel_test(brdctl_early_capture_test
  SOURCES brdctl/adc/capture_early_test.cpp LIBS ${EARLY_TEST_LIBS})
