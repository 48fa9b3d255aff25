kavrel_test(brdctl_parameter_lists_test SOURCES brdctl/session/parameter_lists_test.cpp LIBS brdctl_revd_internal)
kavrel_test(brdctl_value_text_test SOURCES brdctl/session/value_text_test.cpp LIBS brdctl_revd_internal)
kavrel_test(brdctl_structured_values_test SOURCES brdctl/session/structured_values_test.cpp LIBS brdctl_revd_internal)
# The earlier board's variants: these programs link brdctl_early_internal
# (never the revision-D library), the FTDI layer and the virtual board.
kavrel_test(brdctl_early_sessions_test SOURCES brdctl/session/sessions_early_test.cpp LIBS ${EARLY_TEST_LIBS})
