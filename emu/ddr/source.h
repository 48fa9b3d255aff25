// Capture data sources: what the ADCs would have put into DDR, generated on
// demand so that no capture is ever held whole.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace kavrel::emu {

class CaptureSource {
public:
    virtual ~CaptureSource() = default;
    // Words first_word .. first_word + out.size() - 1 of the capture stream.
    virtual void fill(uint64_t first_word, std::span<uint16_t> out) = 0;
};

// Parses a source description (grammar in emu.h); nullptr when unknown.
std::unique_ptr<CaptureSource> make_source(std::string_view description);

}  // namespace kavrel::emu
