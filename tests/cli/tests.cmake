kavrel_test(kavrel_tool_capture_test SOURCES cli/capture_session_test.cpp LIBS kavrel_tool kavrel_emu)
set_target_properties(kavrel_tool_capture_test PROPERTIES BUILD_RPATH "$<TARGET_FILE_DIR:brdctl_revd>")
kavrel_test(kavrel_tool_playback_test SOURCES cli/playback_test.cpp support/temp_file.cpp LIBS kavrel_tool kavrel_emu)
set_target_properties(kavrel_tool_playback_test PROPERTIES BUILD_RPATH "$<TARGET_FILE_DIR:brdctl_revd>")
