// Fixture for DAC sessions on a virtual board: a session initialised and
// configured through the exports, and what the board saw.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kavrel/brdctl.h"
#include "kavrel/hostlink.h"
#include "support/board_library.h"
#include "support/parameter_lists.h"

namespace kavrel::test {

// A four-lane link (F 2, K 32, L 4, M 2, N 16, N' 16, S 1) in the packed
// layout with no lane routing.
inline ParameterLists dac_link_lists() {
    return {{"JESD IP Core_F", "2"},  {"JESD IP Core_K", "32"}, {"JESD IP Core_L", "4"},
            {"JESD IP Core_M", "2"},  {"JESD IP Core_N", "16"}, {"JESD IP Core_NTotal", "16"},
            {"JESD IP Core_S", "1"},  {"JESD IP Core_HD", "1"}, {"JESD IP Core_SCR", "1"},
            {"JESD IP Core_Subclass", "1"}, {"JESD IP Core_JESDV", "1"}};
}

inline DacSessionSettings dac_settings(int32_t numberofbits = 16, uint8_t trigger_flags = 0) {
    DacSessionSettings s{};
    s.settings_value = 1.5;
    s.numberofbits = numberofbits;
    s.trigger_flags = trigger_flags;
    return s;
}

class DacTest : public BoardLibraryTest {
protected:
    void SetUp() override {
        BoardLibraryTest::SetUp();
        board = plug_and_open();
    }

    // Initialises the session from the link lists plus `extra`, clears the
    // board's logs and configures it: the logs then hold the configuration's
    // own traffic, and what it printed lands in `printed`.
    int32_t run_configuration(const ParameterLists& extra, const DacSessionSettings& settings = dac_settings()) {
        ParameterLists lists = dac_link_lists();
        lists.names += "\n" + extra.names;
        lists.values += "\n" + extra.values;
        ::testing::internal::CaptureStdout();  // bit-packing patterns echo their fields
        const int32_t initialized = KAVREL72BrdCtrl_Initialize_DAC_Session(lists.names.data(), lists.values.data());
        std::fflush(stdout);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(initialized, 0);
        if (initialized != 0) return initialized;
        kavrel_emu_access_clear(board);
        ::testing::internal::CaptureStdout();
        const int32_t status = KAVREL72BrdCtrl_Configure_KAVREL72_DAC_Session(&settings);
        std::fflush(stdout);
        printed = ::testing::internal::GetCapturedStdout();
        return status;
    }

    // The same with the board's logs cleared afterwards, for the steps that follow.
    int32_t configure(const ParameterLists& extra, const DacSessionSettings& settings = dac_settings()) {
        const int32_t status = run_configuration(extra, settings);
        kavrel_emu_access_clear(board);
        return status;
    }

    // A fresh board (empty DDR) in place of the one plugged, and the
    // library's context as at load.
    void replug() {
        Close_FX3();
        kavrel_emu_unplug(board);
        board = plug_and_open();
        brdctl::reset_library();
    }

    int board = -1;
    std::string printed;
};

}  // namespace kavrel::test
