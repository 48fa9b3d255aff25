// The board's DDR as the host sees it: a capture stream read out from a
// source, and pattern data written by the host, stored sparsely.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string_view>

#include "emu/ddr/source.h"

namespace kavrel::emu {

class Ddr {
public:
    static constexpr uint64_t kBytes = uint64_t{1} << 32;

    Ddr();

    // Capture stream: bytes in the order the readout delivers them; word k is
    // bytes 2k (low) and 2k+1 (high).
    bool set_source(std::string_view description);
    void rewind_stream() { stream_position_ = 0; }
    void read_stream(std::span<uint8_t> out);

    // Pattern data written by the host, at byte offsets.
    void write(uint64_t byte_offset, std::span<const uint8_t> data);
    // Appends at the write position, which advances.
    void append(std::span<const uint8_t> data);
    void rewind_write_position() { write_position_ = 0; }
    uint64_t write_position() const { return write_position_; }
    // Stored words (0 where nothing was written); returns the words read.
    size_t read_words(uint64_t word_offset, std::span<uint16_t> out) const;

private:
    static constexpr size_t kPageBytes = 1 << 16;
    using Page = std::array<uint8_t, kPageBytes>;

    std::unique_ptr<CaptureSource> source_;
    uint64_t stream_position_ = 0;
    uint64_t write_position_ = 0;
    std::map<uint64_t, std::unique_ptr<Page>> pages_;
};

}  // namespace kavrel::emu
