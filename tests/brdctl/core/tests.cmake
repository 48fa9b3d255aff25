kavrel_test(brdctl_registers_test
  SOURCES brdctl/core/registers_test.cpp support/temp_file.cpp
  LIBS brdctl_revd_internal hostlink kavrel_emu)
