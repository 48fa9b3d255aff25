/*
 * Brings up a single virtual board from a clean state and runs whole captures on it through the
 * library's exports. A readback needs the board opened with the console session first; it then
 * starts and triggers the capture and calls the read export until no more is reported.
 */
#include "support/virtual_capture.h"

#include "brdctl/core/context.h"
#include "kavrel/brdctl.h"
#include "kavrel/emu.h"
#include "kavrel/hostlink.h"
#include "tests/brdctl/adc/adc_session.h"

namespace kavrel::bench {

int open_virtual_board() {
    Close_FX3();
    kavrel_emu_unplug_all();
    brdctl::reset_library();
    const int board = kavrel_emu_plug("RE10RARa", 1);
    int32_t count = 0;
    char serials[64] = {}, ids[64] = {};
    // The list call fills count, and the last device listed, index count - 1, is the one opened.
    if (Get_Device_List(&count, serials, ids) != 0 || Initialize_FX3(count - 1) != 0) return -1;
    return board;
}

int open_console_board() {
    const int board = open_virtual_board();
    if (board >= 0) test::console_session(brdctl::context().boards[0]);
    return board;
}

int32_t start_console_capture(uint32_t samples) {
    if (const int32_t s = KAVREL72BrdCtrl_Start_ADC_to_DDR(samples, nullptr, 2, 0); s != 0) return s;
    return KAVREL72BrdCtrl_Write_Config2(132, nullptr);
}

int32_t read_console_capture(uint32_t samples, std::vector<uint16_t>& buffer) {
    if (const int32_t s = start_console_capture(samples); s != 0) return s;
    const auto& record = brdctl::context().boards[0];
    const size_t stride = size_t{record.chunks_per_cycle} * 65536;
    // Room for four channels of one stride each: 2 chunks per cycle give a stride of 131072 and
    // 524288 values. The buffer never shrinks, so a repeat of the same size allocates nothing.
    if (buffer.size() < 4 * stride) buffer.resize(4 * stride);
    int32_t kept = 0, legacy = 0, zero = 0, more = 1;
    uint32_t total = 0;
    while (more == 1)
        if (const int32_t s = KAVREL72BrdCtrl_Read_DDR_to_Memory(
                "", nullptr, nullptr, nullptr, test::kConsolePattern, 8, test::kXorOp, test::kXorOffsetBinary, 1,
                1000, &kept, &total, &legacy, &zero, &more, 0, buffer.data(), static_cast<int32_t>(stride));
            s != 0)
            return s;
    return 0;
}

}  // namespace kavrel::bench
