set(DIAG_TEST_LIBS brdctl_revd_internal hostlink kavrel_emu)
kavrel_test(brdctl_test_patterns_test SOURCES brdctl/diag/test_patterns_test.cpp LIBS ${DIAG_TEST_LIBS})
kavrel_test(brdctl_reconfiguration_test SOURCES brdctl/diag/reconfiguration_test.cpp LIBS ${DIAG_TEST_LIBS})
kavrel_test(brdctl_eye_analysis_test SOURCES brdctl/diag/eye_analysis_test.cpp LIBS ${DIAG_TEST_LIBS})
kavrel_test(brdctl_eye_reports_test
  SOURCES brdctl/diag/eye_reports_test.cpp LIBS ${DIAG_TEST_LIBS})
target_compile_definitions(brdctl_eye_reports_test
  PRIVATE KAVREL_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/brdctl/diag/golden")
kavrel_test(brdctl_pattern_checker_scan_test
  SOURCES brdctl/diag/pattern_checker_scan_test.cpp LIBS ${DIAG_TEST_LIBS})
kavrel_test(brdctl_berb_scan_test SOURCES brdctl/diag/berb_scan_test.cpp LIBS ${DIAG_TEST_LIBS})
kavrel_test(brdctl_prbs_verifier_test SOURCES brdctl/diag/prbs_verifier_test.cpp LIBS ${DIAG_TEST_LIBS})
kavrel_test(brdctl_code_error_counters_test SOURCES brdctl/diag/code_error_counters_test.cpp LIBS ${DIAG_TEST_LIBS})
# The earlier board's variants: these programs link brdctl_early_internal
# (never the revision-D library), the FTDI layer and the virtual board.
kavrel_test(brdctl_early_eye_scans_test
  SOURCES brdctl/diag/eye_scans_early_test.cpp LIBS ${EARLY_TEST_LIBS})
