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

}  // namespace kavrel::bench
