#include "emu/ddr/source.h"

namespace kavrel::emu {

namespace {

class RampSource final : public CaptureSource {
public:
    void fill(uint64_t first_word, std::span<uint16_t> out) override {
        uint16_t w = static_cast<uint16_t>(first_word);
        for (auto& v : out) v = w++;
    }
};

}  // namespace

std::unique_ptr<CaptureSource> make_source(std::string_view description) {
    if (description == "ramp") return std::make_unique<RampSource>();
    return nullptr;
}

}  // namespace kavrel::emu
