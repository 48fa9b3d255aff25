#include "emu/pll/fabric_pll.h"

#include <algorithm>

#include "emu/core/board.h"
#include "emu/core/bytes.h"
#include "emu/core/registry.h"
#include "emu/core/revision_models.h"
#include "kavrel/emu.h"

namespace kavrel::emu {

namespace {

constexpr uint32_t kStatus = 0x801004;
constexpr uint32_t kStart = 0x801008;
constexpr uint32_t kCounter = 0x801014;
constexpr uint32_t kMifMemory = 0x801100;
constexpr uint32_t kReferenceClock = 0x801200;

}  // namespace

KAVREL_EMU_MODEL(50, make_revision_d_model<FabricPll>);

FabricPll::FabricPll(Board& board) : board_(board) {
    board.settings.bind("pll_lock_after_reads", &lock_after_reads_, 0);
    board.settings.bind("reference_clock", &reference_clock_, 0);
    board.settings.bind_read_only("pll_starts", [this] { return starts_; });
    board.settings.bind_read_only("pll_counter", [this] { return counter_; });
}

// The memory is a port: every transfer at its address fills it from the
// start, however long (the host's table is at most 1000 bytes).
bool FabricPll::window_write(uint32_t address, std::span<const uint8_t> data) {
    if (address != kMifMemory) return false;
    mif_.assign(data.begin(), data.end());
    return true;
}

bool FabricPll::window_read(uint32_t address, std::span<uint8_t> out) {
    if (address != kMifMemory) return false;
    read_padded(mif_, 0, out);
    return true;
}

void FabricPll::register_written(uint32_t address, uint32_t value) {
    if (address != kStart || value != 1) return;
    ++starts_;
    counter_ = board_.fpga.reg(kCounter);
    reads_before_lock_ = std::max<int64_t>(lock_after_reads_, 0);
}

void FabricPll::register_reading(uint32_t address) {
    if (address == kStatus) {
        // Done only after a start, once the set number of reads has passed.
        const bool done = starts_ > 0 && reads_before_lock_ == 0;
        if (starts_ > 0 && reads_before_lock_ > 0) --reads_before_lock_;
        board_.fpga.set_reg(kStatus, done ? 1 : 0);
    } else if (address == kReferenceClock) {
        board_.fpga.set_reg(kReferenceClock, static_cast<uint32_t>(reference_clock_));
    }
}

}  // namespace kavrel::emu

// The C API of the MIF memory (kavrel/emu.h).
extern "C" size_t kavrel_emu_mif_memory(int32_t board, uint8_t* out, size_t capacity) {
    const auto lock = kavrel::emu::lock_boards();
    const kavrel::emu::Board* b = kavrel::emu::find(board);
    const auto* pll = b ? b->model<kavrel::emu::FabricPll>() : nullptr;
    return pll ? kavrel::emu::copy_out(pll->mif_memory(), out, capacity) : 0;
}
