/*
 * Makes a repeatable pattern and uploads it by file or by array. Both ways configure the DAC
 * session anew before each upload and stop at the first nonzero status, so a repeated upload
 * includes the configuration's cost.
 */
#include "support/virtual_upload.h"

#include "kavrel/brdctl.h"
#include "tests/support/parameter_lists.h"

namespace kavrel::bench {

namespace {

int32_t configure_session() {
    test::ParameterLists lists{{"Format Pattern", "1,-1,2,-2"}, {"JESD IP Core_F", "2"}, {"JESD IP Core_K", "32"},
                               {"JESD IP Core_L", "4"}};
    if (const int32_t s = KAVREL72BrdCtrl_Initialize_DAC_Session(lists.names.data(), lists.values.data()); s != 0)
        return s;
    DacSessionSettings settings{};
    settings.numberofbits = 16;
    return KAVREL72BrdCtrl_Configure_KAVREL72_DAC_Session(&settings);
}

}  // namespace

std::vector<uint8_t> upload_pattern(uint32_t words) {
    std::vector<uint8_t> bytes(2 * size_t{words});
    // i * 7 alone repeats every 256 bytes; the shifted term adds one more every 4096, so byte 0 is
    // 0 but byte 4096 is 1.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    return bytes;
}

int32_t upload_by_file(const std::string& path, uint32_t words) {
    if (const int32_t s = configure_session(); s != 0) return s;
    if (const int32_t s = KAVREL72BrdCtrl_Start_DDR_to_DAC(words, 0); s != 0) return s;
    // done must start at something other than 1 for the first chunk to be written; a failing call
    // ends the loop even if done was not set.
    int32_t done = 0, status = 0;
    while (status == 0 && done != 1) status = KAVREL72BrdCtrl_Write_DDR_from_File(path.c_str(), 0, 0, &done);
    return status;
}

int32_t upload_by_array(const std::vector<uint8_t>& pattern) {
    if (const int32_t s = configure_session(); s != 0) return s;
    // The export takes a count of 16-bit words, hence half the byte size.
    return KAVREL72BrdCtrl_Write_to_DAC(static_cast<uint32_t>(pattern.size() / 2), pattern.data());
}

}  // namespace kavrel::bench
