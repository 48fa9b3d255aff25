// Value syntaxes that both session sides, and the configuration steps that
// program their registers, share: lane mappings, bit-packing patterns and
// register lists. Parsers answer KAVREL_BEYOND_LIMITS, leaving `out` empty,
// when the text holds more than their tables can take (kLanePairs lane
// pairs, kBitpackEntries bit-packing entries, kMaxRegisterTriples triples).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "brdctl/core/board_record.h"

namespace kavrel::brdctl {

inline constexpr std::size_t kMaxBitpackItemLength = 99;
inline constexpr std::size_t kMaxRegisterTriples = 30;

// The characters of `text` after the first `start_marker`, up to the next
// `end_marker` (leading end markers skipped); "0" when `start_marker` does
// not occur. Every result is echoed to standard output as "\n%s".
std::string_view field_between(std::string_view text, std::string_view start_marker, char end_marker);

// "lane0:0,lane1:1": items separated by ':' or ','. A label's fifth
// character is its lane digit; a label without a value after it is kept in
// `lanes` (one entry more than `values`) but is no pair.
struct LaneMapping {
    std::vector<uint32_t> lanes;
    std::vector<uint32_t> values;
};
int32_t parse_lane_mapping(std::string_view text, LaneMapping& out);

// "C1S0[15:0],C0S0[4:0]": one entry per comma-separated item, read with
// field_between (four echoed lines per entry); a missing marker gives 0.
struct BitpackEntry {
    uint32_t channel;  // 0: filler bits
    uint32_t sample;
    uint32_t msb;
    uint32_t lsb;
    bool operator==(const BitpackEntry&) const = default;
};
int32_t parse_bitpacking_pattern(std::string_view text, std::vector<BitpackEntry>& out);

// "0x420004:0x8:4,0x20000:4:4": address, value and byte count per triple;
// an incomplete last triple is ignored.
struct RegisterTriple {
    uint32_t address;
    uint32_t value;
    uint32_t byte_count;
    bool operator==(const RegisterTriple&) const = default;
};
int32_t parse_register_list(std::string_view text, std::vector<RegisterTriple>& out);

}  // namespace kavrel::brdctl
