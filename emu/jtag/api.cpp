// The C API of the JTAG chain (kavrel/emu.h).
#include "emu/core/bytes.h"
#include "emu/core/registry.h"
#include "emu/jtag/jtag_chain.h"
#include "kavrel/emu.h"

extern "C" {

size_t kavrel_emu_jtag_image(int32_t board, uint8_t* out, size_t capacity) {
    kavrel::emu::Board* b = kavrel::emu::find(board);
    const kavrel::emu::JtagChain* chain = b ? b->model<kavrel::emu::JtagChain>() : nullptr;
    return chain ? kavrel::emu::copy_out(chain->fpga().image(), out, capacity) : 0;
}

}  // extern "C"
