/*
 * Chooses a capture source by the leading name in its description and passes what follows "tones:"
 * to that source's own parser.
 */
#include "emu/ddr/source.h"

#include "emu/ddr/tones_source.h"

namespace kavrel::emu {

namespace {

class RampSource final : public CaptureSource {
public:
    void fill(uint64_t first_word, std::span<uint16_t> out) override {
        // Each word is the low 16 bits of its index, so the ramp wraps from 0xFFFF to 0 and a read
        // may start anywhere.
        uint16_t w = static_cast<uint16_t>(first_word);
        for (auto& v : out) v = w++;
    }
};

constexpr std::string_view kTones = "tones";

}  // namespace

std::unique_ptr<CaptureSource> make_source(std::string_view description) {
    if (description == "ramp") return std::make_unique<RampSource>();
    if (description.substr(0, kTones.size()) == kTones) {
        description.remove_prefix(kTones.size());
        if (description.empty()) return TonesSource::parse({});
        if (description[0] != ':') return nullptr;
        return TonesSource::parse(description.substr(1));
    }
    return nullptr;
}

}  // namespace kavrel::emu
