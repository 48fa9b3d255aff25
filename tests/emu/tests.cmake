kavrel_test(emu_core_test SOURCES emu/core_test.cpp LIBS kavrel_emu)
kavrel_test(emu_diag_models_test SOURCES emu/diag/models_test.cpp LIBS hostlink kavrel_emu)
kavrel_test(emu_bridge_test SOURCES emu/bridge/bridge_test.cpp LIBS kavrel_emu)
kavrel_test(emu_side_channel_test SOURCES emu/sidechannel/side_channel_test.cpp LIBS kavrel_emu)
kavrel_test(emu_capture_test SOURCES emu/capture/capture_engine_test.cpp emu/ddr/tones_source_test.cpp
  LIBS hostlink kavrel_emu)
kavrel_test(emu_fabric_pll_test SOURCES emu/pll/fabric_pll_test.cpp LIBS hostlink kavrel_emu)
kavrel_test(emu_spi_bridge_test SOURCES emu/spibridge/spi_bridge_test.cpp LIBS kavrel_emu)
kavrel_test(emu_jtag_chain_test SOURCES emu/jtag/jtag_chain_test.cpp LIBS kavrel_emu)
