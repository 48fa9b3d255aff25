# Shared with the earlier board: the session values and settings, the format
# pattern, the pattern converter (text, codes, rows, the converted file), the
# sizing and chunk plan, the chunk sources and staging, and the staged upload.
list(APPEND BRDCTL_SHARED_SOURCES
  dac/dac_session_values.cpp dac/dac_settings.cpp dac/format_pattern.cpp dac/pattern_text.cpp dac/text_masks.cpp dac/uniform_windows.cpp dac/text_numbers.cpp dac/pattern_codes.cpp
  dac/pattern_rows.cpp dac/pattern_conversion.cpp dac/pattern_plan.cpp dac/upload_chunks.cpp dac/staged_upload.cpp)
# Revision D: what talks to the FX3.
list(APPEND BRDCTL_REVD_SOURCES
  dac/dac_session.cpp dac/dac_configuration.cpp dac/playback_control.cpp dac/playback_start.cpp dac/upload.cpp dac/chunks_in_flight.cpp)
# The earlier board's variants: session, configuration, playback start
# (sizing and planning only) and the uploads that only stage the pattern.
list(APPEND BRDCTL_EARLY_SOURCES
  dac/dac_session_early.cpp dac/dac_configuration_early.cpp dac/playback_start_early.cpp dac/upload_early.cpp)
