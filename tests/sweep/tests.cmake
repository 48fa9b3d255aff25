# The fault sweep: every main flow of both board builds, one fault at a
# time at each of its transfers (sampled; scripts/sweep.sh runs them all).
# Its programs link the shared board libraries and reach them only through
# their C exports.
kavrel_test(sweep_revision_d_test LABELS sweep
  SOURCES sweep/revision_d_flows_test.cpp sweep/sweep.cpp LIBS brdctl_revd hostlink kavrel_emu)
kavrel_test(sweep_earlier_board_test LABELS sweep
  SOURCES sweep/earlier_board_flows_test.cpp sweep/sweep.cpp LIBS brdctl_early kavrel_ftdi kavrel_emu)
# The faults and bad input the sweep found, one test each, through the same exports.
kavrel_test(sweep_revision_d_faults_test
  SOURCES sweep/revision_d_faults_test.cpp sweep/sweep.cpp LIBS brdctl_revd hostlink kavrel_emu)
kavrel_test(sweep_earlier_board_faults_test
  SOURCES sweep/earlier_board_faults_test.cpp sweep/sweep.cpp LIBS brdctl_early kavrel_ftdi kavrel_emu)
# A cable pulled in the middle of each main flow, on both faces of the board.
kavrel_test(sweep_unplug_mid_flow_test
  SOURCES sweep/unplug_mid_flow_test.cpp sweep/sweep.cpp LIBS brdctl_revd hostlink kavrel_emu)
