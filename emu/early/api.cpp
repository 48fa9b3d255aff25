// The C API of the earlier board's clock table (kavrel/emu.h).
#include "emu/core/bytes.h"
#include "emu/core/registry.h"
#include "emu/early/clock_table.h"
#include "kavrel/emu.h"

extern "C" size_t kavrel_emu_clock_table(int32_t board, uint8_t* out, size_t capacity) {
    const kavrel::emu::Board* b = kavrel::emu::find(board);
    const auto* table = b ? b->model<kavrel::emu::ClockTable>() : nullptr;
    return table ? kavrel::emu::copy_out(table->bytes(), out, capacity) : 0;
}
