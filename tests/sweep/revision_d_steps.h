// Steps of the revision-D board's flows that the sweep and the fault tests
// share: the console's ADC session and capture, a DAC session, and the
// capture files' names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "capconsole/builtin_settings.h"
#include "kavrel/brdctl.h"
#include "kavrel/emu.h"
#include "sweep/flow_steps.h"

namespace kavrel::sweep {

namespace console = kavrel::capconsole;

inline constexpr int kChannels = 4;
inline constexpr int32_t kStride = 131072;          // samples per channel: two chunks of the readback
inline constexpr uint32_t kCaptureSamples = kChannels * kStride;

inline bool adc_session() {
    if (connect_board() != 0) return false;
    Lists lists(console::kParameterNames, console::kParameterValues);
    if (KAVREL72BrdCtrl_Initialize_ADC_Session(lists.names.data(), lists.values.data()) != 0) return false;
    return KAVREL72BrdCtrl_Configure_KAVREL72_ADC_Session(&console::kSamplingRate) == 0;
}

inline int32_t start_capture() {
    if (const int32_t s = KAVREL72BrdCtrl_Start_ADC_to_DDR(kCaptureSamples, nullptr, 2, 0); s != 0) return s;
    return KAVREL72BrdCtrl_Write_Config2(132, nullptr);
}

// How the capture was armed and read out, which the firmware type decides.
inline std::string capture_settings(int board) {
    Fingerprint f;
    for (const char* name : {"capture_size_words", "readout_length"}) {
        int64_t v = -1;
        kavrel_emu_get(board, name, &v);
        f.add_number(v);
    }
    return f.take();
}

inline std::vector<std::string> channel_files(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    for (int c = 0; c < kChannels; ++c)
        out.push_back((folder / "Quorvex Data" / ("ADC Temp" + std::to_string(c) + ".bin")).string());
    return out;
}

inline constexpr uint32_t kPatternSamples = 3 * 65536 + 1024;  // four chunks, the last one short

inline bool dac_session() {
    if (connect_board() != 0) return false;
    Lists lists("JESD IP Core_F\nJESD IP Core_K\nJESD IP Core_L\nJESD IP Core_M\nJESD IP Core_N\n"
                "JESD IP Core_NTotal\nJESD IP Core_S\nFormat Pattern",
                "2\n32\n4\n2\n16\n16\n1\n1,-1");
    return KAVREL72BrdCtrl_Initialize_DAC_Session(lists.names.data(), lists.values.data()) == 0;
}

inline int32_t configure_dac() {
    DacSessionSettings s{};
    s.settings_value = 1.5;
    s.numberofbits = 16;
    return KAVREL72BrdCtrl_Configure_KAVREL72_DAC_Session(&s);
}

}  // namespace kavrel::sweep
