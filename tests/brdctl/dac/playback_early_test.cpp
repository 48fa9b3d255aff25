// The earlier board's playback side: the DAC configuration that only shows
// the register list, the start's plan in 32000-word chunks, the uploads that
// only stage (and never read beyond the file or the caller's array), and the
// converter without bit packing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/printed_call.h"
#include "brdctl/dac/dac_state.h"
#include "support/earlier_board.h"
#include "support/parameter_lists.h"
#include "support/temp_file.h"

namespace {

using Bytes = std::vector<uint8_t>;
using kavrel::test::ParameterLists;

// Common fixture for the suites below. A test calls configure() to open a DAC session from
// parameter lists, then a start or an upload export, and checks three things: the session record,
// the two staging areas read through area(), and the bytes that reached the board, which stay
// empty throughout because this playback side only plans and stages.
class Playback : public kavrel::test::EarlierBoardTest {
protected:
    // Runs the session initialization first, because the configuration takes its options from the
    // parameter lists. A failed initialization gives -1 and leaves printed untouched; otherwise
    // the result is the configuration's own status, so refusals can be compared directly.
    int32_t configure(ParameterLists lists = {}, uint8_t flags = 0, int32_t bits = 16) {
        if (KAVREL72BrdCtrl_Initialize_DAC_Session(lists.names.data(), lists.values.data()) != 0) return -1;
        // Zeroed first, so apart from the bit count and the trigger flags every setting a test
        // sees is 0.
        DacSessionSettings settings{};
        settings.numberofbits = bits;
        settings.trigger_flags = flags;
        const auto p = kavrel::test::printed([&] { return KAVREL72BrdCtrl_Configure_KAVREL72_DAC_Session(&settings); });
        printed = p.out;
        return p.status;
    }
    // Copies the bytes out, so a later upload cannot change a result already taken. Nothing checks
    // n against the size of the staging area; the caller must stay within one chunk.
    Bytes area(int index, size_t n) const {
        const uint8_t* a = kavrel::brdctl::context().staging[index];
        return Bytes(a, a + n);
    }
    std::string printed;
};

TEST_F(Playback, ConfigurationShowsTheRegisterListAndReadiesTheUploads) {
    // A stale, nonzero position makes the reset visible; starting from 0, the check for 0 below
    // would prove nothing.
    kavrel::brdctl::dac_state().dac_upload_position = 99;
    // The third entry, 7, has neither value nor byte count and is dropped without failing the
    // call: only indexes 0 and 1 are printed.
    ASSERT_EQ(configure({{"register_config", "0x20008:0x5:4,0x20000:1:2,7"}}, 0, 14), 0);
    EXPECT_EQ(printed,
              "\nconfigreg[0] = 0x20008\nconfigval[0] = 5\nconfigval_byte[0] = 4"
              "\nconfigreg[1] = 0x20000\nconfigval[1] = 1\nconfigval_byte[1] = 2");
    const auto& r = record();
    EXPECT_EQ(r.session_mode, 2);
    // Chunks count from 1, so 1 means that nothing has been uploaded yet.
    EXPECT_EQ(r.dac_chunk_index, 1u);
    EXPECT_EQ(r.dac_stream_active, 0);
    EXPECT_EQ(r.dac_numberofbits, 14);
    EXPECT_EQ(kavrel::brdctl::dac_state().dac_upload_position, 0u);
    EXPECT_EQ(all_written(), Bytes{});
}

// One flag combination with the trigger mode and word that the configuration must derive from it.
struct TriggerCase {
    uint8_t flags;
    int32_t mode;
    uint32_t word;  // with the start value 53 of sysrefbasedtrigger
};

class ConfiguredTriggers : public Playback, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(ConfiguredTriggers, FollowTheFlags) {
    ASSERT_EQ(configure({}, GetParam().flags), 0);
    EXPECT_EQ(record().dac_trigger_mode, GetParam().mode);
    EXPECT_EQ(record().dac_trigger_word, GetParam().word);
}

// The start value 53 is 0x35 and forms the high byte. Without 0x80 the flag 0x02 has no effect:
// mode 0 and a low byte of 0. With 0x80 alone the mode is 2, the flags fill the low byte and 0x40
// joins the high byte (0x35 + 0x40 = 0x75); adding 0x02 gives mode 1 and drops the 0x40 again.
INSTANTIATE_TEST_SUITE_P(Flags, ConfiguredTriggers,
                         ::testing::Values(TriggerCase{0x00, 0, 0x3500}, TriggerCase{0x02, 0, 0x3500},
                                           TriggerCase{0x80, 2, 0x7580}, TriggerCase{0x82, 1, 0x3582}));

TEST_F(Playback, ConfigurationRefusesWhatItCannotHold) {
    // Thirty-one entries are refused as a whole: none of them is printed, and the session mode
    // does not become 2.
    EXPECT_EQ(configure({{"register_config", kavrel::test::repeated("1:1:1", 31)}}), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(printed, "");
    EXPECT_NE(record().session_mode, 2);
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_KAVREL72_DAC_Session(nullptr), KAVREL_BEYOND_LIMITS);
    // With the board closed even valid settings are refused, now with the board's own status.
    ASSERT_EQ(KAVREL72BrdCtrl_Close_Session(), 0);
    const DacSessionSettings settings{};
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_KAVREL72_DAC_Session(&settings), KAVREL_NO_BOARD);
}

TEST_F(Playback, TheStartPlansChunksOf32000WordsAndWritesNothing) {
    ASSERT_EQ(configure(), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(100000, 0), 0);
    const auto& r = record();
    EXPECT_EQ(r.dac_pattern_words, 99840u);  // rounded down to 256
    EXPECT_EQ(r.dac_chunk_count, 4u);        // 32000, 32000, 32000, 3840
    EXPECT_EQ(r.dac_last_chunk_words, 3840u);
    EXPECT_EQ(r.dac_play_length, 99840u / 16);
    EXPECT_EQ(r.dac_stream_active, 1);
    EXPECT_EQ(r.dac_chunk_index, 1u);
    EXPECT_EQ(r.dac_trigger_word, 0u);  // the flags alone without the master-slave option
    EXPECT_EQ(all_written(), Bytes{});
}

// The name of a case becomes part of the test's name, so it may hold only letters, digits and
// underscores.
struct SizeCase {
    const char* what;
    ParameterLists session;
    uint32_t samples;
    uint32_t words;
    uint32_t play_length;
};

class Sizes : public Playback, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(Sizes, FollowTheSession) {
    ASSERT_EQ(configure(GetParam().session), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(GetParam().samples, 0), 0);
    EXPECT_EQ(record().dac_pattern_words, GetParam().words);
    EXPECT_EQ(record().dac_play_length, GetParam().play_length);
}

// Words are rounded down to a multiple of 256, and 16 words make one unit of play length: 1000
// gives 768 and 48. The doubling for zero entries comes before the rounding: 2000 gives 1792,
// where doubling 768 would give 1536. The transceiver multiplier touches the play length alone: 48
// x 3 = 144.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sizes,
    ::testing::Values(SizeCase{"underOneChunk", {}, 1000, 768, 48},
                      // Two zero entries among four double the words.
                      SizeCase{"zeroEntries", {{"Format Pattern", "1,-1,0,0"}}, 1000, 1792, 112},
                      SizeCase{"transceiverMode",
                               {{"Transceiver Mode", "1"}, {"Transceiver Data Length Multiplier", "3"}},
                               1000,
                               768,
                               144}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Playback, APatternBeyondTheLimitIsTooLargeAlsoWithoutASession) {
    ASSERT_EQ(configure({{"Transceiver Mode", "1"}}), 0);
    // The excess of 300 survives the rounding to 256 words; an excess below 256 would be rounded
    // away and pass. The record keeps the size cut to the limit, 2^28 words in transceiver mode
    // and twice that without it.
    EXPECT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC((1u << 28) + 300, 0), static_cast<int32_t>(0x7C040000));
    EXPECT_EQ(record().dac_pattern_words, 1u << 28);
    ASSERT_EQ(configure({{"Transceiver Mode", "0"}}), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC((1u << 29) + 300, 0), static_cast<int32_t>(0x7C080000));
    // Without a session an ordinary size reports the missing session, but an oversized one still
    // reports its size, so the size check comes first.
    record().session_mode = -1;
    EXPECT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(1000, 0), KAVREL_NO_DAC_SESSION);
    EXPECT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC((1u << 29) + 300, 0), static_cast<int32_t>(0x7C080000));
    ASSERT_EQ(KAVREL72BrdCtrl_Close_Session(), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(1000, 0), KAVREL_NO_BOARD);
}

TEST_F(Playback, TheMasterSlaveOptionPutsTheSysrefTriggerIntoTheWord) {
    ASSERT_EQ(configure({{"SYSREF Based Master Slave Trigger", "1"}}, 0x80), 0);
    ASSERT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(1000, 0), 0);
    // Same word as the configuration derived for flag 0x80; the start keeps it instead of reducing
    // it to the flags.
    EXPECT_EQ(record().dac_trigger_word, 0x7580u);
}

class FileUpload : public Playback {
protected:
    // The override replaces the base set-up, so it has to call it before adding the pattern file.
    void SetUp() override {
        Playback::SetUp();
        // Two bytes a word: exactly two full chunks of 32000 words.
        pattern = kavrel::test::patterned_bytes(2 * 64000);
        path = folder.write("DAC_test.bin", pattern);
    }
    int32_t upload() {
        // Reset before each call, so a test can tell an untouched flag from one that was written.
        done = -1;
        return KAVREL72BrdCtrl_Write_DDR_from_File(path.c_str(), 0, 0, &done);
    }
    // The even or odd bytes of the pattern's bytes [from, from + n).
    Bytes every_other(size_t from, size_t n, size_t first) const {
        Bytes out;
        // Even and odd count from the start of the range. For example, from 64000 with n 64000 and
        // first 1 it takes bytes 64001, 64003 up to 127999, which is 32000 bytes.
        for (size_t i = from + first; i < from + n; i += 2) out.push_back(pattern[i]);
        return out;
    }

    kavrel::test::TempDir folder;
    Bytes pattern;
    std::string path;
    int32_t done = -1;
};

TEST_F(FileUpload, StagesOneChunkACallEvenBytesFirst) {
    ASSERT_EQ(configure(), 0);
    // 64100 rounds down to 64000 words, two chunks of 32000.
    ASSERT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(64100, 0), 0);
    ASSERT_EQ(record().dac_chunk_count, 2u);
    ASSERT_EQ(upload(), 0);
    // The flag is written only once the last planned chunk is staged; until then the caller's
    // value stays.
    EXPECT_EQ(done, -1);
    EXPECT_EQ(area(0, 32000), every_other(0, 64000, 0));
    EXPECT_EQ(area(1, 32000), every_other(0, 64000, 1));
    EXPECT_EQ(kavrel::brdctl::dac_state().dac_upload_position, 64000u);
    ASSERT_EQ(upload(), 0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(area(0, 32000), every_other(64000, 64000, 0));
    // One past the chunk count, which marks the plan as used up.
    EXPECT_EQ(record().dac_chunk_index, 3u);
    EXPECT_EQ(all_written(), Bytes{});
}

TEST_F(FileUpload, TransceiverModeStagesTheTwoHalvesOfAChunk) {
    ASSERT_EQ(configure({{"Transceiver Mode", "1"}}), 0);
    ASSERT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(1000, 0), 0);  // one chunk of 768 words
    ASSERT_EQ(upload(), 0);
    EXPECT_EQ(done, 1);
    // No splitting into even and odd bytes here: the chunk's 1536 bytes are cut in the middle, and
    // each area gets 768 consecutive ones.
    EXPECT_EQ(area(0, 768), Bytes(pattern.begin(), pattern.begin() + 768));
    EXPECT_EQ(area(1, 768), Bytes(pattern.begin() + 768, pattern.begin() + 1536));
}

// Where the file ends before the plan does, zeros are staged.
TEST_F(FileUpload, AShortFileStagesZerosBeyondItsEnd) {
    path = folder.write("short.bin", Bytes(100, 0xAB));
    ASSERT_EQ(configure(), 0);
    ASSERT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(1000, 0), 0);
    ASSERT_EQ(upload(), 0);
    // The 100 bytes split into 50 even and 50 odd ones, so each area holds 50 bytes of data before
    // the zeros begin.
    EXPECT_EQ(area(0, 50), Bytes(50, 0xAB));
    EXPECT_EQ(area(0, 768).back(), 0);
    // The position advances by the bytes the file really had, not by the 1536 bytes of the planned
    // chunk.
    EXPECT_EQ(kavrel::brdctl::dac_state().dac_upload_position, 100u);
}

TEST_F(FileUpload, RefusesWithoutASessionOrAFile) {
    EXPECT_EQ(upload(), KAVREL_NO_DAC_SESSION);
    ASSERT_EQ(configure(), 0);
    ASSERT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(1000, 0), 0);
    path = (folder.path() / "missing.bin").string();
    EXPECT_EQ(upload(), KAVREL_FILE_ERROR);
    EXPECT_EQ(KAVREL72BrdCtrl_Write_DDR_from_File(nullptr, 0, 0, &done), KAVREL_BEYOND_LIMITS);
    ASSERT_EQ(KAVREL72BrdCtrl_Close_Session(), 0);
    // The path still names the missing file, so this status shows that the board is checked before
    // the file is opened.
    EXPECT_EQ(upload(), KAVREL_NO_BOARD);
}

// 70000 samples: the start plans 69888 words, the array upload walks its
// three chunks 63448, 63448 and 5888 words long; the caller's array holds
// the 70000 words the start sized, and nothing beyond them is read.
TEST_F(Playback, TheArrayUploadStagesTheCallersPatternAndNothingBeyondIt) {
    ASSERT_EQ(configure(), 0);
    const Bytes data = kavrel::test::patterned_bytes(2 * 70000);
    int32_t position = -1, done = 0;
    // No separate start is needed: position -1 makes the call begin with the first chunk. The
    // limit of -1 has already passed, yet one chunk is still staged, so repeated calls always
    // progress.
    ASSERT_EQ(KAVREL72BrdCtrl_Write_DDR_from_Array(data.data(), 0, -1, &position, 70000, &done), 0);
    EXPECT_EQ(done, 0);  // the time limit ran out after the first chunk
    EXPECT_EQ(position, 2 * 63448);
    EXPECT_EQ(area(0, 4), (Bytes{data[0], data[2], data[4], data[6]}));
    // Resumes at the position the first call left behind and stages the other two chunks within
    // the longer limit.
    ASSERT_EQ(KAVREL72BrdCtrl_Write_DDR_from_Array(data.data(), 0, 10000, &position, 70000, &done), 0);
    EXPECT_EQ(done, 1);
    // The position follows the planned chunks, 265568 bytes, although the array has only 140000.
    // The second chunk crosses the array's end and the third begins at byte 253792.
    EXPECT_EQ(position, 2 * (63448 + 63448 + 5888));
    EXPECT_EQ(record().dac_stream_active, 0);
    // The last chunk lies wholly beyond the pattern.
    EXPECT_EQ(area(0, 5888), Bytes(5888, 0));
    EXPECT_EQ(all_written(), Bytes{});
}

TEST_F(Playback, WriteToDacStartsAndStagesTheWholePattern) {
    ASSERT_EQ(configure(), 0);
    const Bytes data = kavrel::test::patterned_bytes(2 * 1000);
    // One call does the start and every upload; the inactive stream afterwards shows that nothing
    // is left to stage.
    EXPECT_EQ(KAVREL72BrdCtrl_Write_to_DAC(1000, data.data()), 0);
    EXPECT_EQ(record().dac_stream_active, 0);
    EXPECT_EQ(area(1, 3), (Bytes{data[1], data[3], data[5]}));
    ASSERT_EQ(KAVREL72BrdCtrl_Close_Session(), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Write_to_DAC(1000, data.data()), KAVREL_NO_BOARD);
}

// The list's bit packing and single generation are not this board's keys,
// and whatever the record says, the converter interleaves bytes and trims.
TEST_F(Playback, TheConverterInterleavesBytesAndTrimsCodes) {
    ASSERT_EQ(configure({{"Single Generation", "1"},
                         {"Bit Packing", "1"},
                         {"Bit Packing Format Pattern", "C1S1[13:0]"},
                         {"Format Pattern", "1,-1"}},
                        0, 14),
              0);
    EXPECT_EQ(record().dac_singlegeneration, 0);
    EXPECT_EQ(record().dac_bitpack_count, 0);
    // Set by hand because the configuration does not take the key; the converter must ignore it.
    record().dac_bitpacking = 1;
    kavrel::test::TempDir folder;
    const std::string input = folder.write("pattern.txt", {'1', '\n', '-', '1', '\n'});
    const int32_t channels[] = {1, -1};
    ParameterLists lists;
    // One row for two channels gives two codes. With 14 of 16 bits in use the low two are cleared:
    // 32769 is 0x8001 and becomes 0x8000, 32767 is 0x7FFF and becomes 0x7FFC. The high byte is
    // written first.
    EXPECT_EQ(KAVREL72BrdCtrl_Offset_BinRep(input.c_str(), " ", folder.path().c_str(), nullptr, channels, 2, 1,
                                            lists.names.data(), lists.values.data()),
              2);
    // 32769 and 32767 with their two low bits cleared.
    EXPECT_EQ(kavrel::test::read_file((folder.path() / "DAC_test.bin").string()), (Bytes{0x80, 0x00, 0x7F, 0xFC}));
}

}  // namespace
