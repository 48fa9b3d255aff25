list(APPEND BRDCTL_SHARED_SOURCES
  adc/remove_blanks.cpp adc/number_conversion.cpp adc/text_items.cpp adc/parameter_lists.cpp
  adc/structured_values.cpp adc/register_list_print.cpp adc/channel_pattern.cpp adc/session_table.cpp
  adc/adc_session_values.cpp)
list(APPEND BRDCTL_REVD_SOURCES adc/adc_session.cpp)
# Capture configuration, control and readback. The unpacking, delivery and
# file pieces are shared with the earlier board's readback; what talks to the
# FX3 is revision D only.
list(APPEND BRDCTL_SHARED_SOURCES
  adc/post_processing.cpp adc/unpack.cpp adc/capture_plan.cpp adc/readback_plan.cpp adc/capture_files.cpp
  adc/decimation_walk.cpp adc/chunk_delivery.cpp adc/vector_kernels.cpp adc/row_transpose.cpp adc/field_unpack.cpp adc/fast_delivery.cpp adc/slot_delivery.cpp
  adc/readback.cpp adc/legacy_readback.cpp)
list(APPEND BRDCTL_REVD_SOURCES
  adc/session_configuration.cpp adc/register_list_writes.cpp adc/trigger.cpp adc/capture_control.cpp
  adc/capture_readout.cpp adc/readback_exports.cpp)
