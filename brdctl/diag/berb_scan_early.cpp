// The BER-based eye scan of the earlier board. Its scan engine leaves the
// counts of one half of the eye in a result block on the FPGA's bus, read
// through the SPI bridge with the serial engine (far faster than bit-bang
// for 32 KiB); the port goes back to synchronous bit-bang after each read.
// The five steps keep the host responsive while the engine scans.
#include <algorithm>
#include <chrono>
#include <thread>

#include "brdctl/diag/diag_state.h"
#include "brdctl/spibridge/byte_access.h"
#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "brdctl/diag/eye_grids.h"
#include "brdctl/diag/eye_reports.h"
#include "brdctl/spibridge/bus_transaction.h"
#include "brdctl/spibridge/mpsse_transport.h"

namespace kavrel::brdctl {

namespace {

constexpr uint32_t kResultBlock = 0x810000;
constexpr uint32_t kMaxBlockRead = 32000;
constexpr auto kFirstWait = std::chrono::milliseconds(1000);
constexpr auto kSecondWait = std::chrono::milliseconds(1);

uint64_t le64(const uint8_t* b) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
    return v;
}

// The error count, then the compared-bit count.
BerCounts record_counts(const uint8_t* record) { return {le64(record), le64(record + 8)}; }

// The block in reads of at most 32000 bytes through the serial engine, the
// port back in bit-bang afterwards on every path. A failing read gives its
// 8-bit result, unless the way back to bit-bang fails too; a way back that
// fails after good reads is a failure as well.
int32_t read_result_block(Context& ctx, const BoardRecord& board) {
    const FT_HANDLE port = board.ftdi_handle[kSpiBridgePort];
    select_spi_transport(ctx, kMpsseTransportMode);
    int32_t result = set_up_mpsse(port);
    for (uint32_t at = 0; result == KAVREL_OK && at < kBerResultBytes; at += kMaxBlockRead) {
        const auto n = static_cast<uint16_t>(std::min(kMaxBlockRead, kBerResultBytes - at));
        result = bus_transaction(ctx, board, {kAvalonRead, kResultBlock + at, n}, {}, {diag_state().ber_results + at, n});
    }
    const int32_t restored = restore_bitbang(port);
    select_spi_transport(ctx, kBitbangTransportMode);
    return restored != KAVREL_OK ? restored : result;
}

int32_t start_scan(Context& ctx, const BoardRecord& board, const BerReportPaths& paths) {
    if (const int32_t s = create_empty_ber_reports(paths); s != KAVREL_OK) return s;
    if (const int32_t s = restore_bitbang(board.ftdi_handle[kSpiBridgePort]); s != KAVREL_OK) return s;
    select_spi_transport(ctx, kBitbangTransportMode);
    return KAVREL_OK;
}

int32_t read_upper(Context& ctx, const BoardRecord& board) {
    if (const int32_t s = read_result_block(ctx, board); s != KAVREL_OK) return s;
    fill_ber_grid(diag_state().ber_results, diag_state().ber_grids.upper, 0, record_counts);
    return KAVREL_OK;
}

int32_t read_lower_and_report(Context& ctx, const BoardRecord& board, int32_t channel, const BerReportPaths& paths) {
    if (const int32_t s = read_result_block(ctx, board); s != KAVREL_OK) return s;
    // Step 0 of the lower half is the centre line again; its cells stay 0.0.
    fill_ber_grid(diag_state().ber_results, diag_state().ber_grids.lower, 1, record_counts);
    return write_ber_reports(paths, diag_state().ber_grids, channel);
}

int32_t wait_step(std::chrono::milliseconds wait) {
    std::this_thread::sleep_for(wait);
    return KAVREL_OK;
}

int32_t berb_eye_scan(Context& ctx, int32_t channel_index, const char* folder, int32_t step) {
    BerReportPaths paths;
    if (channel_index < 0 || channel_index >= kBerChannels || !make_ber_report_paths(folder, paths))
        return KAVREL_BEYOND_LIMITS;
    const BoardRecord* board = ctx.current();
    switch (step) {
        case 1: return board ? start_scan(ctx, *board, paths) : KAVREL_NO_BOARD;
        case 2: return wait_step(kFirstWait);
        case 3: return board ? read_upper(ctx, *board) : KAVREL_NO_BOARD;
        case 4: return wait_step(kSecondWait);
        case 5: return board ? read_lower_and_report(ctx, *board, channel_index, paths) : KAVREL_NO_BOARD;
        // Wraps for the lowest step rather than overflowing.
        default: return static_cast<int32_t>(static_cast<uint32_t>(step) - 1u);
    }
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

// The dwell time belongs to the board's own scan engine; nothing here uses it.
extern "C" int32_t KAVREL72BrdCtrl_BERB_EyeQ(int32_t channel_index, double, const char* folder, int32_t step) {
    if (!folder) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return berb_eye_scan(context(), channel_index, folder, step); });
}
