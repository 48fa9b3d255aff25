kavrel_test(kavrel_tool_capture_test SOURCES cli/capture_session_test.cpp LIBS kavrel_tool kavrel_emu)
set_target_properties(kavrel_tool_capture_test PROPERTIES BUILD_RPATH "$<TARGET_FILE_DIR:brdctl_revd>")
kavrel_test(kavrel_tool_playback_test SOURCES cli/playback_test.cpp LIBS kavrel_tool kavrel_emu)
set_target_properties(kavrel_tool_playback_test PROPERTIES BUILD_RPATH "$<TARGET_FILE_DIR:brdctl_revd>")
# The kavrel program run as its own process.
kavrel_test(kavrel_run_test SOURCES cli/kavrel_run_test.cpp
  LIBS kavrel_analysis nlohmann_json::nlohmann_json)
target_compile_definitions(kavrel_run_test PRIVATE KAVREL_PROGRAM="$<TARGET_FILE:kavrel>")
add_dependencies(kavrel_run_test kavrel)
