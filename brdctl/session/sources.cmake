# Parameter lists, value syntaxes, key tables and register lists: what the ADC
# and DAC sessions of both builds share. Writing a register list needs the
# revision-D board's registers.
list(APPEND BRDCTL_SHARED_SOURCES
  session/parameter_lists.cpp session/value_text.cpp session/structured_values.cpp session/key_tables.cpp
  session/register_lists.cpp)
list(APPEND BRDCTL_REVD_SOURCES session/register_list_writes.cpp)
