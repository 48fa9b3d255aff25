// The readbacks of the earlier board, which has no path for capture data:
// their words come from the two staging areas. The file readback's first
// call sets the SPI-bridge port up for the serial engine, its last call
// puts it back into bit-bang.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "brdctl/adc/adc_state.h"
#include "brdctl/adc/readback_entry.h"
#include "brdctl/core/board_profile.h"
#include "brdctl/spibridge/byte_access.h"
#include "brdctl/core/process_clock.h"
#include "brdctl/spibridge/bus_transaction.h"
#include "brdctl/spibridge/mpsse_transport.h"

namespace kavrel::brdctl {

namespace {

// preview[0] bit 1, set by the caller: the capture is in the staging areas.
constexpr int32_t kCaptureStaged = 0x2;
constexpr size_t kWordsPerGroup = 16;  // 128 bits from each area in turn

static_assert(2 * size_t{kMaxChunkWords} <= kBitbangBufferSize, "a chunk fits the bit-bang buffer");
static_assert(size_t{kMaxChunkWords} + 2 <= kStagingAreaBytes, "a chunk's half fits a staging area");

class StagedChunks final : public ChunkSource {
public:
    StagedChunks(Context& ctx, const BoardRecord& record, bool staged)
        : ctx_(ctx), record_(record), port_(record.ftdi_handle[kSpiBridgePort]), staged_(staged) {}

    // Nothing tells when a capture is complete; unless the caller says the
    // staging areas hold it, the call waits out its time-out.
    int32_t begin_readout(BoardRecord&, uint64_t t0_ms, uint32_t timeout_ms) override {
        if (staged_) return set_up_mpsse(port_);
        while (process_clock_ms() - t0_ms <= timeout_ms) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return KAVREL_CAPTURE_TIMEOUT;
    }

    int32_t begin_cycle(bool last_cycle) override {
        select_spi_transport(ctx_, kBitbangTransportMode);
        return last_cycle ? restore_bitbang(port_) : KAVREL_OK;
    }

    // The staging areas are the source, so the chunk is built elsewhere.
    uint8_t* chunk_storage(Context& ctx) override { return ctx.bitbang; }

    // Word j of an area is its bytes 2j and 2j + 1, as in the chunk; every
    // chunk reads both areas from their start.
    int32_t fetch(std::span<uint8_t> raw) override {
        const uint8_t* first = ctx_.staging[0];
        const uint8_t* second = ctx_.staging[1];
        const size_t n = raw.size() / 2;
        if (record_.transceivermode != 0) {
            std::memcpy(raw.data(), first, 2 * (n / 2));
            std::memcpy(raw.data() + 2 * (n / 2), second, 2 * (n - n / 2));
        } else if (record_.group128bitsflag == 1) {
            const size_t half = kWordsPerGroup / 2;
            for (size_t g = 0; g < n / kWordsPerGroup; ++g) {
                std::memcpy(&raw[2 * kWordsPerGroup * g], first + 2 * half * g, 2 * half);
                std::memcpy(&raw[2 * kWordsPerGroup * g + 2 * half], second + 2 * half * g, 2 * half);
            }
            // A last partial group has no words in either area.
            std::fill(raw.begin() + static_cast<std::ptrdiff_t>(2 * (n / kWordsPerGroup * kWordsPerGroup)), raw.end(),
                      uint8_t{0});
        } else {
            for (size_t j = 0; 2 * j < n; ++j) {
                std::memcpy(&raw[4 * j], first + 2 * j, 2);
                if (2 * j + 1 < n) std::memcpy(&raw[4 * j + 2], second + 2 * j, 2);
            }
        }
        return KAVREL_OK;
    }

private:
    Context& ctx_;
    const BoardRecord& record_;
    const FT_HANDLE port_;
    const bool staged_;
};

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

// preview is also the caller's word that the capture is staged: its first
// entry is read before the readback writes any.
int32_t KAVREL72BrdCtrl_Read_DDR_to_File(const char* capture_path, const void*, const void*, int32_t* preview,
                                         const int32_t* readback_pattern, int32_t readback_pattern_length,
                                         const int32_t* post_ops, const int32_t* post_operands, int32_t post_count,
                                         uint32_t timeout_ms, int32_t* kept_samples, uint32_t* delivered_total,
                                         int32_t* legacy_state, int32_t* open_failure_zero, int32_t* more_cycles) {
    if (!preview) return KAVREL_BEYOND_LIMITS;
    ReadbackRequest request = file_readback_request(capture_path, preview, readback_pattern, readback_pattern_length,
                                                    {post_ops, post_operands, post_count}, timeout_ms);
    request.print_samples = true;
    const bool staged = (*preview & kCaptureStaged) != 0;
    const ReadbackOutputs outputs{kept_samples, delivered_total, legacy_state, open_failure_zero, more_cycles};
    return read_back(request, outputs, readback_pattern_length, [&] {
        Context& ctx = context();
        return StagedChunks(ctx, *ctx.current(), staged);
    });
}

int32_t KAVREL72BrdCtrl_Read_DDR_Data(const char* capture_path, int32_t cycle_index, int32_t cycle_count,
                                     int32_t* samples, const int32_t* readback_pattern, int32_t readback_pattern_length,
                                     const int32_t* post_ops, const int32_t* post_operands, int32_t post_count,
                                     const void*, int32_t* samples_this_call, uint32_t* running_total,
                                     int32_t* legacy_state, int32_t* more_cycles) {
    const StagedReadback call =
        staged_readback_call(capture_path, cycle_index, cycle_count, samples, readback_pattern, readback_pattern_length,
                             {post_ops, post_operands, post_count}, samples_this_call, running_total, legacy_state,
                             more_cycles);
    return guarded([&] {
        context().spi_transport_mode = kBitbangTransportMode;
        return read_staged_data(context(), call, board_profile().staged_words_per_call);
    });
}

}  // extern "C"
