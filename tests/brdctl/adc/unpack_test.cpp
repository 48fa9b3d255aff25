// De-interleaving and bit-unpacking of one chunk, field extraction, bit
// reversal and the post-processing table.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "adc_session.h"
#include "brdctl/adc/adc_state.h"
#include "brdctl/adc/unpack.h"

namespace kavrel::test {
namespace {

using brdctl::BoardRecord;

// Checks how a chunk of raw 16-bit words becomes one block of samples per channel, for patterned
// slots and for bit-packed groups, and how single values are reversed, masked and shifted.
// `words_to_bytes` turns readable words into the low-byte-first stream the unpackers take, and the
// `Unpack` fixture keeps the board record, the pattern phase and the output buffer between calls.
// A test first sets the layout in the record, then unpacks, then reads results through `block`,
// which relies on the per-channel counts the latest call left in the record.
std::vector<uint8_t> words_to_bytes(const std::vector<uint16_t>& words) {
    std::vector<uint8_t> raw;
    for (uint16_t w : words) {
        raw.push_back(static_cast<uint8_t>(w));
        raw.push_back(static_cast<uint8_t>(w >> 8));
    }
    return raw;
}

// Each word equals its own index, so expected samples can be read as positions in the raw chunk.
// Values repeat after 65536 words.
std::vector<uint16_t> ramp(size_t n) {
    std::vector<uint16_t> w(n);
    for (size_t i = 0; i < n; ++i) w[i] = static_cast<uint16_t>(i);
    return w;
}

class Unpack : public ::testing::Test {
protected:
    // The fill makes words the unpacker did not touch stand out from zeros it wrote.
    Unpack() : unpacked(brdctl::kUnpackedCapacity, 0xDEADBEEF) {}
    // Passes the fixture's `phase` on and lets the call update it, so two calls in one test act as
    // consecutive chunks of the same capture.
    uint32_t deinterleave(const std::vector<int32_t>& pattern, const std::vector<uint16_t>& words,
                          const brdctl::SampleStep& step = {}) {
        return brdctl::deinterleave_chunk(r, words_to_bytes(words), pattern, step, phase, unpacked);
    }
    // Blocks lie end to end in channel order, so a channel starts after the sum of the counts
    // before it. Those counts belong to the latest chunk; read a block before unpacking the next
    // one.
    std::vector<uint32_t> block(int channel) const {  // 1-based
        size_t start = 0;
        for (int c = 1; c < channel; ++c) start += r.chunk_channel_samples[c - 1];
        return {unpacked.begin() + start, unpacked.begin() + start + r.chunk_channel_samples[channel - 1]};
    }

    BoardRecord r{};
    int32_t phase = 0;
    std::vector<uint32_t> unpacked;
};

TEST_F(Unpack, ConsolePatternGivesEachChannelItsSlotPairs) {
    r.numberofchannels = 4;
    set_channel_pattern(r, std::vector<int32_t>{1, 1, 2, 2, 3, 3, 4, 4});
    // 32 words over 8 slots make four rows. Channel 1 owns slots 0 and 1, hence words 0, 1, 8, 9
    // and so on; no word is left over, so the phase stays 0.
    EXPECT_EQ(deinterleave({1, 1, 2, 2, 3, 3, 4, 4}, ramp(32)), 32u);
    EXPECT_EQ(block(1), (std::vector<uint32_t>{0, 1, 8, 9, 16, 17, 24, 25}));
    EXPECT_EQ(block(4), (std::vector<uint32_t>{6, 7, 14, 15, 22, 23, 30, 31}));
    EXPECT_EQ(phase, 0);
}

TEST_F(Unpack, ChannelZeroSlotsAreDropped) {
    r.numberofchannels = 2;
    set_channel_pattern(r, std::vector<int32_t>{1, 0, 2, 0});
    // Four rows of four slots, two of them dropped in each, leave 8 placed words.
    EXPECT_EQ(deinterleave({1, 0, 2, 0}, ramp(16)), 8u);
    EXPECT_EQ(block(1), (std::vector<uint32_t>{0, 4, 8, 12}));
    EXPECT_EQ(block(2), (std::vector<uint32_t>{2, 6, 10, 14}));
}

TEST_F(Unpack, SlotIndexesOutsideTheBlockPlaceNothingAndLeaveNoStaleValues) {
    r.numberofchannels = 2;
    set_channel_pattern(r, std::vector<int32_t>{1, 1, 2});
    r.channel_slot_index[1] = 1;  // both slots of channel 1 claim sample 1
    r.channel_slot_index[2] = 5;  // beyond channel 2's one sample per row
    r.chunk_channel_samples[40] = 99;  // an earlier chunk's count
    // In each of the three rows channel 1's second word overwrites its first: words 0 and 1 both
    // go to position 0, and 1 remains. The result of 6 counts both writes, while channel 2's words
    // are not placed and not counted.
    EXPECT_EQ(deinterleave({1, 1, 2}, ramp(9)), 6u);
    EXPECT_EQ(block(1), (std::vector<uint32_t>{1, 0, 4, 0, 7, 0}));  // positions nobody fills read 0
    EXPECT_EQ(block(2), (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_EQ(r.chunk_channel_samples[40], 0u);
}

TEST_F(Unpack, LeftoverWordsAdvanceThePatternPhase) {
    r.numberofchannels = 3;
    set_channel_pattern(r, std::vector<int32_t>{1, 2, 3});
    // Three whole rows use 9 of the 10 words, and the last one moves the phase to 1. The next
    // chunk starts there, and its 11 words bring it to (1 + 11) % 3 = 0.
    EXPECT_EQ(deinterleave({1, 2, 3}, ramp(10)), 9u);
    EXPECT_EQ(phase, 1);
    deinterleave({1, 2, 3}, ramp(11));
    EXPECT_EQ(phase, 0);
    EXPECT_EQ(r.chunk_channel_samples[0], 3u);
}

TEST_F(Unpack, ReversalAndPostProcessingApplyToEveryPlacedValue) {
    r.numberofchannels = 1;
    r.numberofbits = 14;
    r.lsb_msbfirst = 1;
    set_channel_pattern(r, std::vector<int32_t>{1});
    const int32_t ops[] = {1}, operands[] = {0x8000};
    // The reversal comes before the XOR. 0x2002 has bits 13 and 1 set, which become bits 0 and 12,
    // giving 0x1001 for the XOR to work on.
    deinterleave({1}, {1, 0x2002, 0xC000}, brdctl::session_step(r, {ops, operands, 1}));
    // 1 reversed over 14 bits is 8192; bits above 13 are dropped before reversing.
    EXPECT_EQ(block(1), (std::vector<uint32_t>{8192 ^ 0x8000, 0x1001 ^ 0x8000, 0x8000}));
}

TEST(PostProcessing, EachCodeDoesWhatItsTableSays) {
    struct Case {
        int32_t op, operand;
        uint32_t in, out;
    };
    const Case cases[] = {
        {1, 0x8000, 0x8000, 0},            // offset binary mid-scale becomes 0
        {0, 2, 100, 25},                   // right shift
        {0, -2, 100, 400},                 // left shift by the negation
        {0, 34, 100, 25},                  // counts modulo 32
        {0, 0, 100, 100},
        {0, INT_MIN, 100, 100},            // -INT_MIN is a multiple of 32
        {2, 0xF0, 0x1234, 0x30},
        {3, 0xF0, 0x1234, 0x12F4},
        {4, 12345, 0, 0xFFFFFFFF},
        {9, 0x1234, 7, 7},                 // unknown codes do nothing
    };
    for (const Case& c : cases) {
        const brdctl::PostProcessing post{&c.op, &c.operand, 1};
        EXPECT_EQ(brdctl::apply_post_processing(c.in, post), c.out) << "code " << c.op << " operand " << c.operand;
    }
    const int32_t ops[] = {1, 0}, operands[] = {0x8000, 4};
    // 0x8010 ^ 0x8000 is 0x10, and shifting right by 4 gives 1. The other order would give 0x801 ^
    // 0x8000 = 0x8801.
    EXPECT_EQ(brdctl::apply_post_processing(0x8010, {ops, operands, 2}), 1u);  // in order
    EXPECT_EQ(brdctl::apply_post_processing(0x8010, {ops, operands, 0}), 0x8010u);
}

TEST(PostProcessing, BitReversalKeepsTheLowBits) {
    EXPECT_EQ(brdctl::reverse_bits(1, 14), 8192u);
    EXPECT_EQ(brdctl::reverse_bits(0x3, 16), 0xC000u);
    // Bits above the given width are dropped, widths above 32 act as 32, and a width of zero or
    // less yields 0.
    EXPECT_EQ(brdctl::reverse_bits(0xFFFF0001, 16), 0x8000u);
    EXPECT_EQ(brdctl::reverse_bits(1, 32), 0x80000000u);
    EXPECT_EQ(brdctl::reverse_bits(1, 40), 0x80000000u);
    EXPECT_EQ(brdctl::reverse_bits(7, 0), 0u);
    EXPECT_EQ(brdctl::reverse_bits(7, -3), 0u);
}

// Each bitwise operation keeps, inverts, clears or sets a bit independently of the others, and so
// does a chain of them; one AND followed by one XOR can express all four. An OR with m, for
// example, becomes a = ~m and x = m.
TEST(PostProcessing, BitwiseTablesFoldIntoOneMaskPair) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<int32_t> ops, operands;
        const int n = 1 + static_cast<int>(random() % 5);
        for (int i = 0; i < n; ++i) {
            ops.push_back(static_cast<int32_t>(1 + random() % 5));  // XOR, AND, OR, NOT, unknown
            operands.push_back(static_cast<int32_t>(random()));
        }
        ops.push_back(0);
        operands.push_back(64);  // a shift by a multiple of 32 changes nothing
        // The step holds pointers into both vectors, so it is built after the last push_back,
        // which could move their storage.
        const brdctl::SampleStep step{false, 16, {ops.data(), operands.data(), static_cast<int32_t>(ops.size())}};
        uint32_t a = 0, x = 0;
        ASSERT_TRUE(brdctl::fold_bitwise(step, a, x));
        for (int v = 0; v < 20; ++v) {
            const uint32_t value = static_cast<uint32_t>(random());
            ASSERT_EQ((value & a) ^ x, step(value));
        }
    }
    const int32_t shift[] = {0}, by[] = {3};
    uint32_t a = 0, x = 0;
    // A shift by 3 and a bit reversal both move bits to other positions, which a mask pair cannot
    // express.
    EXPECT_FALSE(brdctl::fold_bitwise({false, 16, {shift, by, 1}}, a, x));
    EXPECT_FALSE(brdctl::fold_bitwise({true, 16, {}}, a, x));
}

TEST(FieldExtraction, ReadsTheStreamMostSignificantBitFirstAcrossWords) {
    const auto raw = words_to_bytes({0xABCD, 0x1234});
    EXPECT_EQ(brdctl::extract_field(raw, 8, 12), 0xCD1u);  // low 8 bits of word 0, top 4 of word 1
    EXPECT_EQ(brdctl::extract_field(raw, 0, 16), 0xABCDu);
    EXPECT_EQ(brdctl::extract_field(raw, 0, 32), 0xABCD1234u);
    EXPECT_EQ(brdctl::extract_field(raw, 31, 1), 0u);
    // Bit 19 is the fourth bit from the top of the second word, the lowest bit of its leading hex
    // digit 1.
    EXPECT_EQ(brdctl::extract_field(raw, 19, 1), 1u);
}

// Reuses the record, buffer and `block` of `Unpack`; bit-packed chunks take no pattern and no
// phase.
class BitUnpack : public Unpack {
protected:
    uint32_t unpack(const std::vector<uint16_t>& words) {
        return brdctl::unpack_bitpacked_chunk(r, words_to_bytes(words), {}, unpacked);
    }
};

TEST_F(BitUnpack, GroupWithFillerBitsSpansTwoWords) {
    r.numberofchannels = 1;
    // Sample entries give channel, 1-based sample, highest and lowest bit, while a channel 0 entry
    // gives its width as the third number: 12 + 4 + 16 = 32 bits.
    set_bitpacking(r, std::vector<BitpackField>{{1, 1, 11, 0}, {0, 0, 4, 0}, {1, 2, 15, 0}});
    ASSERT_EQ(r.bitpack_group_bits, 32u);
    ASSERT_TRUE(brdctl::bitpack_layout_valid(r));
    EXPECT_EQ(unpack({0xABCF, 0x1234, 0x5670, 0xFFFF}), 4u);
    EXPECT_EQ(block(1), (std::vector<uint32_t>{0xABC, 0x1234, 0x567, 0xFFFF}));
}

TEST_F(BitUnpack, FieldsLandAtTheirBitsAndSeveralMakeOneSample) {
    r.numberofchannels = 2;
    set_bitpacking(r, std::vector<BitpackField>{{1, 1, 15, 4}, {2, 1, 7, 0}, {1, 1, 3, 0}, {0, 0, 4, 0}});
    ASSERT_EQ(r.bitpack_group_bits, 28u);
    // Stream: 0xABC, 0x5D, 0x7, 4 filler bits = 0xABC5 0xD700 for one group (28 of 32 bits).
    EXPECT_EQ(unpack({0xABC5, 0xD700}), 2u);
    EXPECT_EQ(block(1), (std::vector<uint32_t>{0xABC7}));
    EXPECT_EQ(block(2), (std::vector<uint32_t>{0x5D}));
}

TEST_F(BitUnpack, OnlyWholeGroupsOfTheChunkAreUnpacked) {
    r.numberofchannels = 1;
    set_bitpacking(r, std::vector<BitpackField>{{1, 1, 11, 0}, {1, 2, 11, 0}, {1, 3, 11, 0}});  // 36 bits
    // Two groups take 72 bits, three hex digits a field: 001 002 003 004 005 006. The last 8 bits
    // start no third group, and the word after the sixth sample keeps its fill.
    EXPECT_EQ(unpack({0x0010, 0x0200, 0x3004, 0x0050, 0x0600}), 6u);  // 80 bits: two groups
    EXPECT_EQ(block(1), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(unpacked[6], 0xDEADBEEFu);
}

TEST_F(BitUnpack, FieldsWithoutABlockAreSkipped) {
    r.numberofchannels = 1;
    set_bitpacking(r, std::vector<BitpackField>{{1, 0, 7, 0}, {2, 1, 3, 0}, {1, 1, 3, 0}});
    EXPECT_EQ(r.channel_slot_count[0], 1u);
    // Sample 0 has no place; channel 2 is beyond the session's one channel.
    EXPECT_EQ(unpack({0xAB5C}), 1u);
    EXPECT_EQ(block(1), (std::vector<uint32_t>{0xC}));
}

TEST(BitpackLayout, ShapesThatCannotBeUnpackedAreRefused) {
    BoardRecord r{};
    r.numberofchannels = 2;
    set_bitpacking(r, std::vector<BitpackField>{{1, 1, 11, 0}, {0, 0, 4, 0}});
    // This layout has to pass first, so that the one changed value below accounts for the refusal.
    EXPECT_TRUE(brdctl::bitpack_layout_valid(r));
    r.bitpack_lsb[0] = 12;  // msb below lsb
    EXPECT_FALSE(brdctl::bitpack_layout_valid(r));
    set_bitpacking(r, std::vector<BitpackField>{{1, 1, 32, 0}, {2, 1, 3, 0}});  // beyond a 32-bit value
    EXPECT_FALSE(brdctl::bitpack_layout_valid(r));
    set_bitpacking(r, std::vector<BitpackField>{{1, 1, 11, 0}});
    // The single entry adds up to 12 bits.
    r.bitpack_group_bits = 16;  // not what the entries add up to
    EXPECT_FALSE(brdctl::bitpack_layout_valid(r));
    set_bitpacking(r, std::vector<BitpackField>{{0, 0, 0, 0}});  // no bits at all
    EXPECT_FALSE(brdctl::bitpack_layout_valid(r));
}

}  // namespace
}  // namespace kavrel::test
