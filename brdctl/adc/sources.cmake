list(APPEND BRDCTL_SHARED_SOURCES adc/channel_pattern.cpp adc/adc_session_values.cpp)
list(APPEND BRDCTL_REVD_SOURCES adc/adc_session.cpp)
# Capture configuration, control and readback. The unpacking, delivery and
# file pieces are shared with the earlier board's readback; what talks to the
# FX3 is revision D only.
list(APPEND BRDCTL_SHARED_SOURCES
  adc/post_processing.cpp adc/unpack.cpp adc/capture_plan.cpp adc/readback_plan.cpp adc/capture_files.cpp
  adc/delivery.cpp adc/slot_delivery.cpp adc/slot_blocks.cpp adc/slot_blocks_avx512.cpp adc/decimation_walk.cpp adc/row_transpose.cpp
  adc/field_unpack.cpp adc/readback.cpp adc/staged_readback.cpp)
list(APPEND BRDCTL_REVD_SOURCES
  adc/session_configuration.cpp adc/trigger.cpp adc/capture_control.cpp
  adc/capture_readout.cpp adc/bulk_read_ring.cpp adc/readback_exports.cpp)
# The earlier board's variants: its session (fewer keys and start values, a
# configuration that only shows the register list), its capture start and
# status poll, and its readback over the staging areas.
list(APPEND BRDCTL_EARLY_SOURCES adc/adc_session_early.cpp adc/capture_control_early.cpp adc/readback_exports_early.cpp)
