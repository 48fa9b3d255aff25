list(APPEND EMU_SOURCES early/api.cpp early/clock_table.cpp early/ber_result_block.cpp)
