#include "brdctl/dac/chunk_sender.h"

#include "brdctl/core/firmware_information.h"
#include "brdctl/core/registers.h"
#include "brdctl/dac/dac_state.h"
#include "brdctl/dac/playback_registers.h"
#include "kavrel/brdctl.h"
#include "kavrel/hostlink.h"

namespace kavrel::brdctl {

namespace {

constexpr uint32_t kWindowTypeA = 3, kWindowTypeB = 7;
constexpr int32_t kWindowSegmentFailed = HOSTLINK_FAILED;

}  // namespace

int32_t send_chunk(DacState& dac, std::span<const uint8_t> chunk) {
    uint32_t information = 0;
    if (const int32_t s = read_firmware_information(information); s != 0) return s;
    if (chunk.empty()) return KAVREL_OK;
    if (information != kWindowTypeA && information != kWindowTypeB)
        return Write_To_FPGA(static_cast<uint32_t>(chunk.size()), chunk.data());
    reverse_word_bytes(chunk, dac.swapped);
    // Whole segments only: every planned chunk is a whole number of them.
    for (size_t j = 0; (j + 1) * kPatternWindowSegment <= chunk.size(); ++j) {
        const std::span<const uint8_t> segment(dac.swapped + j * kPatternWindowSegment, kPatternWindowSegment);
        if (write_block(kPatternWindow + static_cast<uint32_t>(j * kPatternWindowSegment), segment) != 0)
            return kWindowSegmentFailed;
    }
    return KAVREL_OK;
}

}  // namespace kavrel::brdctl
