// A capture stream that looks like a converter's output: one tone with
// optional noise per channel, coded offset-binary or two's complement at a
// given resolution, laid out word by word by a channel pattern or bit by bit
// by a bit-packing pattern. Grammar and formula in emu.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "emu/ddr/source.h"

namespace kavrel::emu {

class TonesSource final : public CaptureSource {
public:
    // nullptr when the description (after "tones") does not parse.
    static std::unique_ptr<TonesSource> parse(std::string_view settings);
    void fill(uint64_t first_word, std::span<uint16_t> out) override;

    // The code of sample `index` of channel `channel` (1-based).
    uint32_t code(uint32_t channel, uint64_t index) const;

private:
    struct Tone {
        double frequency = 0;  // cycles per sample
        double amplitude = 0.5;
        double noise = 0;
    };
    struct Field {
        uint32_t channel, sample, msb, lsb;
        // A C0 field is one bit narrower than its bounds say.
        uint32_t width() const { return channel == 0 ? msb - lsb : msb - lsb + 1; }
    };

    void fill_words(uint64_t first_word, std::span<uint16_t> out) const;
    void fill_bits(uint64_t first_word, std::span<uint16_t> out) const;

    std::vector<Tone> tones_;            // index channel - 1
    std::vector<int32_t> pattern_{1};    // word layout
    std::vector<uint32_t> occurrence_;   // per slot: 1-based occurrence of its channel
    std::vector<uint32_t> per_row_;      // per channel: slots in the pattern
    std::vector<Field> fields_;          // bit layout, when given
    std::vector<uint32_t> per_group_;    // per channel: largest sample number
    uint64_t group_bits_ = 0;
    uint32_t bits_ = 16;
    bool offset_binary_ = true;
    uint64_t seed_ = 0;
};

}  // namespace kavrel::emu
