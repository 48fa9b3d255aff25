// The FX3 boot image format: "CY", a control byte, image type 0xB0, then
// sections (length in 32-bit words, address, data), ended by a section of
// length 0 whose address is the program entry, then a 32-bit checksum (the
// sum of all data words). All numbers little-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kavrel::hostlink {

struct Fx3Section {
    uint32_t address;
    std::vector<uint8_t> data;
};

struct Fx3Image {
    bool executable;  // control byte bit 0 clear: start the program after loading
    uint32_t entry;
    std::vector<Fx3Section> sections;
};

// nullopt when the bytes are not a complete image with a matching checksum.
std::optional<Fx3Image> parse_fx3_image(std::span<const uint8_t> bytes);

}  // namespace kavrel::hostlink
