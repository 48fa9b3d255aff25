kavrel_test(emu_core_test SOURCES emu/core_test.cpp LIBS kavrel_emu)
