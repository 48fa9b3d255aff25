// The earlier board's BER result block on the bus behind its SPI bridge:
// 2048 records of 16 bytes at 0x810000, record p x 64 + s holding the error
// count and the compared-bit count of that point of the synthetic eye, each
// 64-bit little-endian. It serves the upper half of the eye, then the lower
// half, switching each time a read reaches its last byte.
#include <array>

#include "emu/core/board.h"
#include "emu/core/revision_models.h"
#include "emu/diag/synthetic_eye.h"
#include "emu/spibridge/spi_bridge.h"

namespace kavrel::emu {

namespace {

constexpr uint32_t kBase = 0x810000;
constexpr uint32_t kRecordBytes = 16;
constexpr uint32_t kSteps = SyntheticEyes::kSteps;
constexpr uint32_t kBlockBytes = SyntheticEyes::kPhases * kSteps * kRecordBytes;

void put_le64(uint8_t* out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

class BerResultBlock final : public Model, private BusRegion {
public:
    explicit BerResultBlock(Board& board) : board_(board) {
        board.settings.bind("ber_eye_channel", &channel_, 0);
        board.settings.bind("ber_lower_half", &lower_half_, 0);
        if (SpiBridge* bridge = board.model<SpiBridge>()) bridge->bus().map(kBase, kBlockBytes, *this);
    }

private:
    void read(uint32_t offset, std::span<uint8_t> out) override {
        const auto* eyes = board_.model<SyntheticEyes>();
        const auto channel = static_cast<uint32_t>(channel_);
        std::array<uint8_t, kRecordBytes> record{};
        for (size_t i = 0; i < out.size(); ++i) {
            const uint32_t at = offset + static_cast<uint32_t>(i);
            if (i == 0 || at % kRecordBytes == 0) {
                const uint32_t k = at / kRecordBytes;
                const PointCounts c = eyes ? eyes->measure(channel, k / kSteps, k % kSteps, lower_half_ != 0)
                                           : PointCounts{0, 0};
                put_le64(record.data(), c.errors);
                put_le64(record.data() + 8, c.bits);
            }
            out[i] = record[at % kRecordBytes];
        }
        if (offset + out.size() == kBlockBytes) lower_half_ = lower_half_ ? 0 : 1;
    }
    // The block is the scan's result: the host cannot change it.
    void write(uint32_t, std::span<const uint8_t>) override {}

    Board& board_;
    int64_t channel_ = 0;
    int64_t lower_half_ = 0;
};

}  // namespace

// After the SPI bridge and the synthetic eyes.
KAVREL_EMU_MODEL(47, make_earlier_board_model<BerResultBlock>);

}  // namespace kavrel::emu
