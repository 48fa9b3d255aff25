# Eye analysis, plot and report files serve both builds; the rest drives the
# revision-D board's registers.
list(APPEND BRDCTL_SHARED_SOURCES diag/eye_analysis.cpp diag/eye_reports.cpp)
list(APPEND BRDCTL_REVD_SOURCES
  diag/test_patterns.cpp diag/reconfiguration.cpp diag/eye_monitor.cpp diag/pattern_checker_scan.cpp
  diag/berb_scan.cpp diag/prbs_verifier.cpp diag/code_error_counters.cpp)
# The earlier board's eye scans: the BER scan over the SPI bridge, and the
# pattern-checker scan's closed-eye report.
list(APPEND BRDCTL_EARLY_SOURCES diag/berb_scan_early.cpp diag/pattern_checker_scan_early.cpp)
