# The session parsers, the pattern converter, the upload plan and the
# staging are shared with the earlier board; what talks to the FX3 is
# revision D only.
list(APPEND BRDCTL_SHARED_SOURCES dac/format_pattern.cpp dac/dac_session_values.cpp dac/dac_settings.cpp
  dac/bitpack_layout.cpp dac/pattern_plan.cpp dac/staging.cpp dac/staged_upload.cpp dac/chunk_sources.cpp
  dac/pattern_text.cpp dac/pattern_codes.cpp dac/pattern_rows.cpp dac/pattern_output.cpp dac/scaling_factor.cpp
  dac/pattern_conversion.cpp dac/pattern_conversion_exports.cpp)
list(APPEND BRDCTL_REVD_SOURCES dac/dac_session.cpp dac/dac_configuration.cpp
  dac/playback_control.cpp dac/chunk_sender.cpp dac/playback_start.cpp dac/file_upload.cpp dac/array_upload.cpp)
# The earlier board's variants: session, configuration, playback start
# (sizing and planning only) and the uploads that only stage the pattern.
list(APPEND BRDCTL_EARLY_SOURCES
  dac/dac_session_early.cpp dac/dac_configuration_early.cpp dac/playback_start_early.cpp dac/upload_early.cpp)
