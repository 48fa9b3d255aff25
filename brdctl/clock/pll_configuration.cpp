// Clocking for a link rate: transmit swing, fabric PLL retune, the MIF
// table into the FPGA and from there into eight transceiver channels; and
// the FPGA's reference-clock measurement, which needs no current board.
#include <array>
#include <chrono>
#include <optional>
#include <span>
#include <thread>

#include "brdctl/clock/pll_mif_stream.h"
#include "brdctl/clock/reconfiguration_controller.h"
#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "brdctl/core/registers.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

using ChannelList = std::array<uint32_t, 8>;

// Logical transceiver channels of configuration modes 1, 2 and 3; the VOD
// step uses the first list whatever the mode.
constexpr std::array<ChannelList, 3> kModeChannels{{
    {8, 9, 10, 11, 16, 17, 18, 19},
    {0, 1, 2, 3, 4, 5, 6, 7},
    {12, 13, 14, 15, 20, 21, 22, 23},
}};
constexpr int32_t kFirstMode = 1;
constexpr int32_t kLastMode = 3;
constexpr const ChannelList& kVodChannels = kModeChannels[0];

constexpr uint32_t kVodOffset = 0;
constexpr int kPllStatusReads = 10;
constexpr auto kPllStatusInterval = std::chrono::milliseconds(20);
constexpr uint32_t kPllDone = 1;

bool skips_reconfiguration(const BoardRecord& board) {
    return board.skipreconfig == 1 || board.dac_skipreconfig == 1;
}

// The VOD of whichever session side gave one; initialising one side clears
// the other side's flag, so at most one is set.
std::optional<uint32_t> session_vod(const BoardRecord& board) {
    if (board.vodvalue_given == 1) return static_cast<uint32_t>(board.vodvalue);
    if (board.dac_vodvalue_given == 1) return static_cast<uint32_t>(board.dac_vodvalue);
    return std::nullopt;
}

int32_t set_transmit_vod(uint32_t value) {
    for (const uint32_t channel : kVodChannels)
        if (const int32_t s = write_analog_setting(channel, kVodOffset, value, OnFailure::stop); s != KAVREL_OK)
            return s;
    return KAVREL_OK;
}

// A PLL that never reports done within the reads is not an error: the
// sequence goes on regardless.
int32_t retune_fabric_pll(uint32_t counter_setting) {
    if (const int32_t s = write_sequence({{kPllMode, 1}, {kPllCounter, counter_setting}, {kPllStart, 1}});
        s != KAVREL_OK)
        return s;
    for (int read = 0; read < kPllStatusReads; ++read) {
        if (read > 0) std::this_thread::sleep_for(kPllStatusInterval);
        uint32_t status = 0;
        if (const int32_t s = read_register(kPllStatus, status); s != KAVREL_OK) return s;
        if (status == kPllDone) break;
    }
    return KAVREL_OK;
}

int32_t configure_pll(Context& ctx, int32_t mode, std::span<const int32_t> words, uint32_t counter_setting) {
    if (const BoardRecord* board = ctx.current()) {
        if (skips_reconfiguration(*board)) return KAVREL_OK;
        if (const auto vod = session_vod(*board); vod && mode == kFirstMode)
            if (const int32_t s = set_transmit_vod(*vod); s != KAVREL_OK) return s;
    }
    if (const int32_t s = retune_fabric_pll(counter_setting); s != KAVREL_OK) return s;

    MifStream stream;
    const size_t bytes = pack_mif_stream(words, stream);
    if (!ctx.current()) return KAVREL_NO_BOARD;
    if (const int32_t s = write_block(kMifMemory, {stream.data(), bytes}); s != KAVREL_OK) return s;

    // An unknown mode is found only now, with the stream already written.
    if (mode < kFirstMode || mode > kLastMode) return KAVREL_BAD_PLL_MODE;
    for (const uint32_t channel : kModeChannels[static_cast<size_t>(mode - kFirstMode)])
        if (const int32_t s = start_mif_streaming(channel); s != KAVREL_OK) return s;
    return KAVREL_OK;
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" int32_t KAVREL72BrdCtrl_Configure_PLL(int32_t mode, const int32_t* table, int32_t word_count,
                                                 int32_t fabric_pll_counter) {
    // The MIF memory holds kMaxMifWords words; a longer table is refused
    // before anything is written.
    if (word_count < 0 || static_cast<size_t>(word_count) > kMaxMifWords || (!table && word_count > 0))
        return KAVREL_BEYOND_LIMITS;
    return guarded([&] {
        return configure_pll(context(), mode, {table, static_cast<size_t>(word_count)},
                             static_cast<uint32_t>(fabric_pll_counter));
    });
}

extern "C" int32_t KAVREL72BrdCtrl_Reference_Clock_Frequency(uint64_t* measurement) {
    if (!measurement) return KAVREL_BEYOND_LIMITS;
    uint32_t value = 0;
    const int32_t status = read_register(kReferenceClock, value);
    *measurement = value;
    return status;
}
