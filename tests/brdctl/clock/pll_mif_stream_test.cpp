// Packing of reconfiguration words into the MIF stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brdctl/clock/pll_mif_stream.h"

namespace {

using kavrel::brdctl::MifStream;
using kavrel::brdctl::pack_mif_stream;

std::vector<uint8_t> packed(const std::vector<int32_t>& words) {
    MifStream stream{};
    stream.fill(0xEE);
    const size_t n = pack_mif_stream(words, stream);
    return {stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(n)};
}

TEST(MifStream, PairsGoHighWordFirstMostSignificantByteFirst) {
    struct Case {
        std::vector<int32_t> words;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {{}, {}},
        {{0x1234, 0x5678}, {0x56, 0x78, 0x12, 0x34}},
        // An odd count is padded with a zero word, which lands in the high half.
        {{0x0102, 0x0304, 0x0506}, {0x03, 0x04, 0x01, 0x02, 0x00, 0x00, 0x05, 0x06}},
        // Only the low 16 bits of each element count.
        {{0x7FFFABCD, -1}, {0xFF, 0xFF, 0xAB, 0xCD}},
    };
    for (const Case& c : cases) EXPECT_EQ(packed(c.words), c.bytes) << c.words.size() << " words";
}

TEST(MifStream, FullTableFillsTheStream) {
    std::vector<int32_t> words(kavrel::brdctl::kMaxMifWords);
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<int32_t>(i);
    const auto bytes = packed(words);
    ASSERT_EQ(bytes.size(), 1000u);
    EXPECT_EQ((std::vector<uint8_t>(bytes.end() - 4, bytes.end())), (std::vector<uint8_t>{0x01, 0xF3, 0x01, 0xF2}));
}

}  // namespace
