list(APPEND BRDCTL_SHARED_SOURCES
  adc/remove_blanks.cpp adc/number_conversion.cpp adc/text_items.cpp adc/parameter_lists.cpp
  adc/structured_values.cpp adc/channel_pattern.cpp adc/session_table.cpp adc/adc_session_values.cpp)
list(APPEND BRDCTL_REVD_SOURCES adc/adc_session.cpp)
