/*
 * Keeps a byte table that grows with what is written to it over the SPI bridge's bus. The
 * constructor maps it there; on a board without the bridge it stays unmapped.
 */
#include "emu/early/clock_table.h"

#include <algorithm>

#include "emu/core/board.h"
#include "emu/core/bytes.h"
#include "emu/core/registry.h"
#include "emu/core/revision_models.h"
#include "emu/spibridge/spi_bridge.h"
#include "kavrel/emu.h"

namespace kavrel::emu {

// After the SPI bridge whose bus it sits on.
KAVREL_EMU_MODEL(46, make_earlier_board_model<ClockTable>);

ClockTable::ClockTable(Board& board) {
    if (SpiBridge* bridge = board.model<SpiBridge>()) bridge->bus().map(kBase, kSize, *this);
}

void ClockTable::read(uint32_t offset, std::span<uint8_t> out) { read_padded(table_, offset, out); }

void ClockTable::write(uint32_t offset, std::span<const uint8_t> data) {
    // Drops the old table first, so a shorter new one keeps no tail of it.
    if (offset == 0) table_.clear();
    // Only ever grows here, and a gap is filled with zeros: 2 bytes written at offset 8 of a
    // 4-byte table make it 10 long, with bytes 4..7 zero.
    if (table_.size() < offset + data.size()) table_.resize(offset + data.size());
    std::copy(data.begin(), data.end(), table_.begin() + offset);
}

}  // namespace kavrel::emu

// The C API of the clock table (kavrel/emu.h).
extern "C" size_t kavrel_emu_clock_table(int32_t board, uint8_t* out, size_t capacity) {
    const auto lock = kavrel::emu::lock_boards();
    const kavrel::emu::Board* b = kavrel::emu::find(board);
    const auto* table = b ? b->model<kavrel::emu::ClockTable>() : nullptr;
    return table ? kavrel::emu::copy_out(table->bytes(), out, capacity) : 0;
}
