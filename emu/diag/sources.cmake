list(APPEND EMU_SOURCES
  diag/api.cpp diag/reconfig_controller.cpp diag/synthetic_eye.cpp diag/pattern_checker.cpp diag/berb_engine.cpp
  diag/prbs_verifier.cpp diag/code_error_counters.cpp)
