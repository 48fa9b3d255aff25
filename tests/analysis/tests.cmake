kavrel_test(analysis_metrics_test SOURCES analysis/metrics_test.cpp LIBS kavrel_analysis)
kavrel_test(analysis_histogram_test SOURCES analysis/histogram_test.cpp LIBS kavrel_analysis)
kavrel_test(analysis_tones_test SOURCES analysis/tones_test.cpp LIBS kavrel_analysis)
kavrel_test(analysis_report_test SOURCES analysis/report_test.cpp LIBS kavrel_analysis nlohmann_json::nlohmann_json)
kavrel_test(analysis_files_test SOURCES analysis/files_test.cpp support/temp_file.cpp
  LIBS kavrel_analysis nlohmann_json::nlohmann_json)
kavrel_test(analysis_plots_test SOURCES analysis/plots_test.cpp support/temp_file.cpp LIBS kavrel_analysis)
