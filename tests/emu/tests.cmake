kavrel_test(emu_core_test SOURCES emu/core_test.cpp LIBS kavrel_emu)
kavrel_test(emu_diag_models_test SOURCES emu/diag/models_test.cpp LIBS hostlink kavrel_emu)
