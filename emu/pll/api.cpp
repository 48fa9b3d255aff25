// The virtual board's C API for the MIF memory (kavrel/emu.h).
#include <algorithm>

#include "emu/core/registry.h"
#include "emu/pll/fabric_pll.h"
#include "kavrel/emu.h"

extern "C" size_t kavrel_emu_mif_memory(int32_t board, uint8_t* out, size_t capacity) {
    const kavrel::emu::Board* b = kavrel::emu::find(board);
    const auto* pll = b ? b->model<kavrel::emu::FabricPll>() : nullptr;
    if (!pll) return 0;
    const auto& memory = pll->mif_memory();
    if (out) std::copy_n(memory.begin(), std::min(capacity, memory.size()), out);
    return memory.size();
}
