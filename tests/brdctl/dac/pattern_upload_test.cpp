// Pattern upload and playback through the exports: chunks by file and by
// array, the bulk path and the register window, the playback start and the
// trigger, the order of uploads, faults during an upload, and the round
// trip from a text file to what the virtual board plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brdctl/dac/dac_state.h"
#include "dac_fixture.h"
#include "support/temp_file.h"
#include "support/usbfs_face.h"
#include "support/virtual_board.h"

namespace kavrel::test {
namespace {

using W = RegisterWrite;
using Bytes = std::vector<uint8_t>;

// Values expected from the board's "playback_state" setting, which reads 0 until playback has
// started. From kWaiting the hardware trigger takes the board to kLooping.
constexpr int64_t kOnce = 1, kLooping = 2, kWaiting = 3;
// The words written at the start and those written after the last chunk both go to this address,
// so a test has to clear the access log in between to tell them apart.
constexpr uint32_t kTriggerControl = 0x20008;

// The helpers follow the order an upload needs: configure, start, then upload calls until done is
// 1. The others read back what the virtual board received. A finished or failed upload is closed,
// and the next one needs a new configuration, not just a new start.
class PatternUpload : public DacTest {
protected:
    int32_t start(uint32_t samples, const ParameterLists& lists = {{"Format Pattern", "1,-1"}},
                  const DacSessionSettings& settings = dac_settings()) {
        // A failed configuration returns here, before the start and before the log is cleared.
        if (const int32_t s = configure(lists, settings); s != 0) return s;
        const int32_t status = KAVREL72BrdCtrl_Start_DDR_to_DAC(samples, 0);
        // Clearing the log last means that later checks on register writes and bulk transfers see
        // the upload alone. Tests that check the start's own writes must not go through this
        // helper.
        kavrel_emu_access_clear(board);
        return status;
    }
    // Calls the file upload until done; the status of the last call.
    int32_t upload_file(const std::string& path, int* calls = nullptr) {
        int32_t done = 0, status = 0;
        int n = 0;
        // The limit of 100 calls keeps a test from hanging if done never becomes 1. An error ends
        // the loop at once, so the status returned is that of the failing call.
        while (done != 1 && n < 100 && status == 0) {
            status = KAVREL72BrdCtrl_Write_DDR_from_File(path.c_str(), 0, 0, &done);
            ++n;
        }
        if (calls) *calls = n;
        return status;
    }
    std::vector<uint16_t> ddr(size_t words) {
        std::vector<uint16_t> out(words);
        // A short read fails the test but still returns the full size, with zeros in the words not
        // read.
        EXPECT_EQ(kavrel_emu_ddr_read(board, 0, out.data(), words), words);
        return out;
    }
    // DDR word i holds bytes 2i and 2i + 1 of the pattern, zeros beyond it.
    void expect_ddr_holds(const Bytes& pattern, size_t words) {
        const auto got = ddr(words);
        // The word count covers the padding too. The size is tested for each byte separately, so a
        // pattern of odd length ends in a word with a zero high byte. Bytes 0x34, 0x12 give the
        // word 0x1234. ASSERT_EQ leaves just this helper at the first wrong word; the calling test
        // goes on.
        for (size_t i = 0; i < words; ++i) {
            const uint16_t low = 2 * i < pattern.size() ? pattern[2 * i] : 0;
            const uint16_t high = 2 * i + 1 < pattern.size() ? pattern[2 * i + 1] : 0;
            const auto want = static_cast<uint16_t>(low | high << 8);
            ASSERT_EQ(got[i], want) << "word " << i;
        }
    }
    std::vector<uint32_t> bulk_lengths() {
        std::vector<uint32_t> out(kavrel_emu_bulk_out_count(board));
        // The lengths are in bytes and in the order sent, so a full chunk of 65536 words shows as
        // 131072.
        for (size_t i = 0; i < out.size(); ++i) kavrel_emu_bulk_out_at(board, i, &out[i]);
        return out;
    }
    std::vector<uint32_t> writes_to(uint32_t address) {
        std::vector<uint32_t> out;
        // Repeated writes of the same value stay separate entries in the order made, so comparing
        // the whole vector checks count and order as well as values.
        for (const auto& w : register_writes(board))
            if (w.address == address) out.push_back(w.value);
        return out;
    }

    // No transfer of an upload outlives its call: every slot is free.
    static void expect_slots_free() {
        // A slot still held by an upload would refuse a new read. The probe itself occupies the
        // slots it finds free, which is why it has to cancel its reads before the test goes on.
        for (int32_t slot = 0; slot < HOSTLINK_SLOTS; ++slot)
            EXPECT_EQ(hostlink_read_begin(slot, 16), 0) << "slot " << slot << " still busy";
        hostlink_cancel();
    }

    // gtest builds a new fixture object for each test, so the pattern files last for one test and
    // their names can be reused in the next.
    TempDir dir;
};

TEST_F(PatternUpload, FileInChunksThenPlayback) {
    // 200000 words are three chunks of 65536 and a rest of 3392, which is padded to 16384: 3 *
    // 65536 + 16384 = 212992. The length played is rounded down instead, to 781 * 256 = 199936.
    ASSERT_EQ(start(200000), 0);  // 4 chunks, 212992 words in DDR, 199936 played
    const Bytes pattern = patterned_bytes(2 * 200000);
    const std::string path = dir.write("p.bin", pattern);
    int32_t done = 0;
    for (int call = 1; call <= 3; ++call) {
        ASSERT_EQ(KAVREL72BrdCtrl_Write_DDR_from_File(path.c_str(), 0, 0, &done), 0);
        EXPECT_EQ(done, 0);
        // The index names the chunk to send next and counts from 1, so it is 2 after the first
        // call.
        EXPECT_EQ(record().dac_chunk_index, uint32_t(call + 1));
        EXPECT_EQ(setting(board, "playback_state"), 0);
    }
    EXPECT_TRUE(register_writes(board).empty()) << "nothing but data before the last chunk";
    ASSERT_EQ(KAVREL72BrdCtrl_Write_DDR_from_File(path.c_str(), 0, 0, &done), 0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(bulk_lengths(), (std::vector<uint32_t>{131072, 131072, 131072, 32768}));
    expect_ddr_holds(pattern, 212992);  // beyond the file's end, zeros
    // The control word carries the length in units of 16 words above its low four bits: 12496 * 16
    // = 199936. It is written first with its lowest bit clear and then again with that bit set,
    // after the write to 0x20004.
    EXPECT_EQ(register_writes(board),
              (std::vector<W>{{0x20004, 0}, {0x20000, 12496 * 16 + 2}, {0x20000, 12496 * 16 + 3}}));
    EXPECT_EQ(setting(board, "playback_state"), kLooping);
    EXPECT_EQ(setting(board, "playback_length"), 12496);
    EXPECT_EQ(record().dac_stream_active, 1);
    // The position counts the bytes taken from the file, 400000, and not the 425984 bytes sent
    // with the padding.
    EXPECT_EQ(brdctl::dac_state().dac_upload_position, pattern.size());

    // Every chunk has been sent: a further call changes nothing.
    kavrel_emu_access_clear(board);
    // The empty log shows that the refusal comes before any access to the board. Clearing the log
    // does not reset "playback_starts", so a value of 1 rules out a second start.
    EXPECT_EQ(KAVREL72BrdCtrl_Write_DDR_from_File(path.c_str(), 0, 0, &done), KAVREL_UPLOAD_ORDER);
    EXPECT_TRUE(access_log(board).empty());
    EXPECT_EQ(setting(board, "playback_starts"), 1);
}

// 1000 samples round down to 3 * 256 = 768 words, which is 48 * 16. In the low bits, 2 is present
// when playback repeats and absent for a single generation, and 8 is added by the transceiver
// mode. The second write adds 1 to the same word.
TEST_F(PatternUpload, PlaybackControlValues) {
    struct Case {
        const char* name;
        ParameterLists lists;
        uint32_t control;
        int64_t state;
    } cases[] = {
        {"repeating", {{"Format Pattern", "1,-1"}, {"Binary Channel Mode", "5"}}, 48 * 16 + 2, kLooping},
        {"single generation", {{"Format Pattern", "1,-1"}, {"Single Generation", "1"}}, 48 * 16, kOnce},
        {"transceiver mode", {{"Format Pattern", "1,-1"}, {"Transceiver Mode", "1"}}, 48 * 16 + 8 + 2, kLooping},
    };
    const std::string path = dir.write("p.bin", patterned_bytes(2 * 16384));
    for (const auto& c : cases) {
        brdctl::reset_library();
        ASSERT_EQ(start(1000, c.lists), 0) << c.name;
        ASSERT_EQ(upload_file(path), 0) << c.name;
        EXPECT_EQ(writes_to(0x20000), (std::vector<uint32_t>{c.control, c.control + 1})) << c.name;
        // The write is compared with the field in the record, not with the 5 given in the table.
        // If nothing was written, at(0) throws and gtest reports the test as failed.
        EXPECT_EQ(writes_to(0x20004).at(0), record().dac_binarychannelmode) << c.name;
        EXPECT_EQ(setting(board, "playback_state"), c.state) << c.name;
    }
}

// Each case lists the words written by the start and those written once the last chunk is out. Two
// fields can be followed by hand: default state 19 gives 19 << 13 = 0x26000, and pulse width 32
// gives 31 << 18 = 0x7C0000, while width 0 leaves those bits zero. In mode 1, arming adds 8 to the
// last start word, as in 0x26082 to 0x2608A.
TEST_F(PatternUpload, TriggerWordsAtTheStartAndArmingAfterTheLastChunk) {
    struct Case {
        const char* name;
        uint8_t flags;
        ParameterLists lists;
        std::vector<uint32_t> at_start;
        std::vector<uint32_t> arming;
        int32_t mode;
        int64_t state;
    } cases[] = {
        {"no trigger", 0x00, {}, {0}, {}, 0, kLooping},
        {"mode 1 waits for the hardware trigger",
         0x82,
         {{"Trigger Input Polarity Selection", "1"}, {"Trigger Output Default State", "19"}},
         {0x26002, 0x26082},
         {0x2608A},
         1,
         kWaiting},
        {"mode 2 with pulse width 32", 0x80, {}, {0, 0x80}, {0x7C0088, 0x7C008C}, 2, kLooping},
        {"mode 2 with pulse width 0", 0x80, {{"Trigger Output Pulse Width", "0"}}, {0, 0x80}, {0x88, 0x8C}, 2,
         kLooping},
        {"mode 2, master-slave", 0x80, {{"Sysref Based Master Slave Trigger", "1"}}, {0, 0x5400, 0x5580},
         {0x5580, 0xD580}, 2, kLooping},
        {"mode 1, master-slave", 0x82, {{"Sysref Based Master Slave Trigger", "1"}}, {2, 0x1402, 0x1582}, {0x158A}, 1,
         kWaiting},
    };
    const std::string path = dir.write("p.bin", patterned_bytes(2 * 16384));
    for (const auto& c : cases) {
        brdctl::reset_library();
        ParameterLists lists{{"Format Pattern", "1,-1"}};
        // Names and values are matched by position, so both strings get their line break together.
        // For a case without lists, both simply end in a line break.
        lists.names += "\n" + c.lists.names;
        lists.values += "\n" + c.lists.values;
        // Configuring and starting are done separately here because start() would clear the log,
        // and with it the trigger words checked next.
        ASSERT_EQ(configure(lists, dac_settings(16, c.flags)), 0) << c.name;
        ASSERT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(16384, 0), 0) << c.name;
        EXPECT_EQ(writes_to(kTriggerControl), c.at_start) << c.name;
        EXPECT_EQ(record().dac_trigger_mode, c.mode) << c.name;
        // The record keeps the last word written at the start, which still lacks the bits that
        // arming adds.
        EXPECT_EQ(record().dac_trigger_word, c.at_start.back()) << c.name;
        kavrel_emu_access_clear(board);
        ASSERT_EQ(upload_file(path), 0) << c.name;
        EXPECT_EQ(writes_to(kTriggerControl), c.arming) << c.name;
        EXPECT_EQ(setting(board, "playback_state"), c.state) << c.name;
    }
    // This relies on the last case of the table leaving the board in kWaiting; a new case added at
    // the end must do the same or the check proves nothing.
    kavrel_emu_set(board, "playback_hardware_trigger", 1);
    EXPECT_EQ(setting(board, "playback_state"), kLooping);
}

TEST_F(PatternUpload, RegisterWindowOfFirmwareTypesThreeAndSeven) {
    const Bytes pattern = patterned_bytes(2 * 81920);  // two chunks: 65536 and 16384 words
    const std::string path = dir.write("p.bin", pattern);
    for (const int64_t type : {3, 7}) {
        replug();
        kavrel_emu_set(board, "firmware_type", type);
        ASSERT_EQ(start(81920), 0);
        ASSERT_EQ(upload_file(path), 0);
        EXPECT_TRUE(bulk_lengths().empty()) << type;
        std::vector<kavrel_emu_access> segments;
        // The window spans 0x20000 bytes, one full chunk. Filtering by address leaves out the
        // control register writes that start playback.
        for (const auto& a : access_log(board))
            if (a.write && a.address >= 0x20000000 && a.address < 0x20020000) segments.push_back(a);
        // A full chunk of 131072 bytes takes eight segments of 16384, and the second chunk of
        // 32768 bytes takes two. Each chunk begins again at the window's base, hence j % 8 in the
        // address.
        ASSERT_EQ(segments.size(), 8u + 2u) << type;
        for (size_t j = 0; j < segments.size(); ++j) {
            EXPECT_EQ(segments[j].address, 0x20000000u + 16384u * (j % 8)) << type;
            EXPECT_EQ(segments[j].length, 16384u) << type;
            // Bytes b0 b1 b2 b3 of each word travel as b3 b2 b1 b0.
            const size_t at = 16384 * j;
            // The logged value stands for the first four bytes of a segment; the rest of the data
            // is covered by the DDR comparison below.
            EXPECT_EQ(segments[j].value, uint32_t{pattern[at + 3]} << 24 | uint32_t{pattern[at + 2]} << 16 |
                                             uint32_t{pattern[at + 1]} << 8 | pattern[at])
                << type;
        }
        expect_ddr_holds(pattern, 81920);
        EXPECT_EQ(setting(board, "playback_state"), kLooping);
    }
    // 0x13 is type 3 for the start, but only 3 and 7 themselves take the window.
    replug();
    kavrel_emu_set(board, "firmware_type", 0x13);
    ASSERT_EQ(start(81920), 0);
    ASSERT_EQ(upload_file(path), 0);
    EXPECT_EQ(bulk_lengths(), (std::vector<uint32_t>{131072, 32768}));
    expect_ddr_holds(pattern, 81920);
}

// The reported position counts bytes sent, padding included, so it ends at 425984 although the
// array holds 400000. The upload has to fill that difference with zeros itself instead of reading
// on.
TEST_F(PatternUpload, ArrayUploadFollowsThePlanAndReadsNoFurtherThanThePattern) {
    ASSERT_EQ(start(200000), 0);
    // Exactly the words the converter lays out: a read past them would be
    // caught by the address sanitizer.
    const Bytes pattern = patterned_bytes(2 * 200000);
    std::vector<int32_t> positions;
    int32_t done = 0, position = -1;
    while (done != 1 && positions.size() < 10) {
        // A negative time limit has run out after every chunk.
        ASSERT_EQ(KAVREL72BrdCtrl_Write_DDR_from_Array(pattern.data(), 0, -1, &position, 200000, &done), 0);
        positions.push_back(position);
    }
    EXPECT_EQ(positions, (std::vector<int32_t>{131072, 262144, 393216, 425984}));
    EXPECT_EQ(bulk_lengths(), (std::vector<uint32_t>{131072, 131072, 131072, 32768}));
    expect_ddr_holds(pattern, 212992);
    // Unlike the file upload, which leaves this flag at 1 when it completes, the array upload
    // leaves it at 0.
    EXPECT_EQ(record().dac_stream_active, 0);
    EXPECT_EQ(setting(board, "playback_state"), kLooping);
    // The last chunk stays staged: its even bytes in the first area, its odd
    // bytes in the second; the padding as zeros.
    const auto& staging = ctx().staging;
    // The last chunk starts at byte 3 * 131072 = 393216. The pattern ends at byte 400000, so from
    // i = 3392 on both areas must hold zeros.
    for (size_t i = 0; i < 16384; ++i) {
        const size_t at = 393216 + 2 * i;
        ASSERT_EQ(staging[0][i], at < pattern.size() ? pattern[at] : 0) << i;
        ASSERT_EQ(staging[1][i], at + 1 < pattern.size() ? pattern[at + 1] : 0) << i;
    }
    // A second upload needs a new configuration.
    kavrel_emu_access_clear(board);
    EXPECT_EQ(KAVREL72BrdCtrl_Write_DDR_from_Array(pattern.data(), 0, 1000, nullptr, 200000, &done),
              KAVREL_UPLOAD_ORDER);
    EXPECT_TRUE(bulk_lengths().empty());
    EXPECT_EQ(setting(board, "playback_starts"), 1);
}

// The array upload keeps the next chunk on the link while the last one
// completes and reads the firmware information once per upload, also when
// its time limit splits the upload over several calls; the file upload,
// one chunk per call, reads it in every call and leaves nothing in flight.
TEST_F(PatternUpload, ArrayUploadsOverlapTheirChunksAndReadTheFirmwareOnce) {
    const Bytes pattern = patterned_bytes(2 * 200000);  // 4 chunks
    const std::string path = dir.write("p.bin", pattern);
    // A time limit of 0 just selects the file upload in this table. Two transfers can be in flight
    // only when one call sends several chunks, so the row with a call per chunk expects 1.
    struct Case {
        const char* name;
        int32_t time_limit_ms;  // -1: one chunk per call; 0: the file upload
        int64_t firmware_reads;
        int64_t most_in_flight;
    } cases[] = {
        {"array, one call", 10000, 1, 2},
        {"array, a call per chunk", -1, 1, 1},
        {"file, a call per chunk", 0, 4, 1},
    };
    for (const auto& c : cases) {
        replug();
        // start() clears the log, so the firmware reads counted below are those of the upload
        // calls alone.
        ASSERT_EQ(start(200000), 0) << c.name;
        int32_t done = 0, calls = 0, status = 0;
        while (status == 0 && done != 1 && ++calls < 10) {
            status = c.time_limit_ms == 0 ? KAVREL72BrdCtrl_Write_DDR_from_File(path.c_str(), 0, 0, &done)
                                          : KAVREL72BrdCtrl_Write_DDR_from_Array(pattern.data(), 0, c.time_limit_ms,
                                                                                 nullptr, 200000, &done);
        }
        ASSERT_EQ(status, 0) << c.name;
        EXPECT_EQ(calls, c.time_limit_ms == 10000 ? 1 : 4) << c.name;
        EXPECT_EQ(bulk_lengths(), (std::vector<uint32_t>{131072, 131072, 131072, 32768})) << c.name;
        expect_ddr_holds(pattern, 212992);
        EXPECT_EQ(setting(board, "playback_state"), kLooping) << c.name;
        int64_t reads = 0;
        for (const auto& a : access_log(board)) reads += !a.write && a.address == 0x2000014;
        EXPECT_EQ(reads, c.firmware_reads) << c.name;
        // These two settings are checked only when the usbfs face is in use. The byte total
        // includes the padding and is the same for each case, so it has to begin anew with the
        // replug at the top of the loop.
        if (usbfs_face()) {
            EXPECT_EQ(setting(board, "usbfs_max_in_flight"), c.most_in_flight) << c.name;
            EXPECT_EQ(setting(board, "usbfs_bulk_bytes"), 2 * 212992) << c.name;
        }
        // The slot check comes last because it begins reads of its own, which must not enter the
        // counts above.
        expect_slots_free();
    }
}

// One export does both the start and the whole upload. 70000 words are one chunk of 65536 and a
// rest of 4464 padded to 16384, so 81920 words reach the DDR.
TEST_F(PatternUpload, WriteToDacStartsUploadsAndPlays) {
    ASSERT_EQ(configure({{"Format Pattern", "1,-1"}}, dac_settings(16, 0x80)), 0);
    const Bytes pattern = patterned_bytes(2 * 70000);
    ASSERT_EQ(KAVREL72BrdCtrl_Write_to_DAC(70000, pattern.data()), 0);
    EXPECT_EQ(writes_to(0x420004), (std::vector<uint32_t>{0}));  // one start
    expect_ddr_holds(pattern, 81920);
    EXPECT_EQ(setting(board, "playback_state"), kLooping);  // the software trigger fired
    EXPECT_EQ(KAVREL72BrdCtrl_Write_to_DAC(70000, pattern.data()), KAVREL_UPLOAD_ORDER);
    ASSERT_EQ(configure({{"Format Pattern", "1,-1"}}), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Write_to_DAC(70000, pattern.data()), 0);
    // The upload of this configuration is already used up, yet the null pointer is what gets
    // reported: the argument is checked before the upload order.
    EXPECT_EQ(KAVREL72BrdCtrl_Write_to_DAC(70000, nullptr), KAVREL_BEYOND_LIMITS);
}

TEST_F(PatternUpload, UploadsOutOfOrderAreRefusedBeforeAnythingIsSent) {
    const std::string path = dir.write("p.bin", patterned_bytes(2 * 16384));
    // The 7 is a marker that no call would store. It shows further down that a refused upload does
    // not write to done.
    int32_t done = 7;
    // Configured but not started.
    ASSERT_EQ(configure({{"Format Pattern", "1,-1"}}), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Write_DDR_from_File(path.c_str(), 0, 0, &done), KAVREL_UPLOAD_ORDER);
    // One upload, then a new start without a new configuration.
    ASSERT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(16384, 0), 0);
    ASSERT_EQ(upload_file(path), 0);
    ASSERT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(16384, 0), 0);
    // The first upload's transfers must leave the log, or the check for no bulk data would find
    // them.
    kavrel_emu_access_clear(board);
    EXPECT_EQ(KAVREL72BrdCtrl_Write_DDR_from_File(path.c_str(), 0, 0, &done), KAVREL_UPLOAD_ORDER);
    EXPECT_TRUE(bulk_lengths().empty());
    EXPECT_EQ(done, 7) << "untouched";
    // A pattern file shorter than what playback plays.
    ASSERT_EQ(start(16384), 0);
    // 16384 is a multiple of 256, so all of it is played, and a file of 32767 bytes is one byte
    // too short.
    const std::string short_file = dir.write("short.bin", patterned_bytes(2 * 16384 - 1));
    EXPECT_EQ(KAVREL72BrdCtrl_Write_DDR_from_File(short_file.c_str(), 0, 0, &done), KAVREL_PATTERN_TOO_SHORT);
    EXPECT_TRUE(bulk_lengths().empty());
    // Exactly what playback plays is enough; the rest of the chunk is zeros.
    ASSERT_EQ(start(16000), 0);  // plays 15872 words, sends 16384
    // 16000 words round down to 62 * 256 = 15872, so 31744 bytes are enough, and the other 512
    // words of the chunk must be zeros.
    const Bytes played = patterned_bytes(2 * 15872);
    ASSERT_EQ(upload_file(dir.write("played.bin", played)), 0);
    expect_ddr_holds(played, 16384);
    // The other refusals.
    EXPECT_EQ(KAVREL72BrdCtrl_Write_DDR_from_File(nullptr, 0, 0, &done), KAVREL_BEYOND_LIMITS);
    ASSERT_EQ(start(16384), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Write_DDR_from_File((dir.path() / "none").c_str(), 0, 0, &done), KAVREL_FILE_ERROR);
    record().session_mode = -1;
    EXPECT_EQ(KAVREL72BrdCtrl_Write_DDR_from_File(path.c_str(), 0, 0, &done), KAVREL_NO_DAC_SESSION);
    EXPECT_EQ(KAVREL72BrdCtrl_Write_DDR_from_Array(played.data(), 0, 0, nullptr, 16384, &done), KAVREL_NO_DAC_SESSION);
    // The session mode is still -1 here, so KAVREL_NO_BOARD shows that the board is checked before
    // the session.
    ctx().current_board = -1;
    EXPECT_EQ(KAVREL72BrdCtrl_Write_DDR_from_File(path.c_str(), 0, 0, &done), KAVREL_NO_BOARD);
    EXPECT_EQ(KAVREL72BrdCtrl_Write_DDR_from_Array(played.data(), 0, 0, nullptr, 16384, &done), KAVREL_NO_BOARD);
    EXPECT_EQ(KAVREL72BrdCtrl_Write_to_DAC(16384, played.data()), KAVREL_NO_BOARD);
}

// 131072 words make exactly two full chunks. The faults fall in the second chunk, after one good
// bulk transfer or ten good register writes at eight segments a chunk, or on the very first
// register read.
TEST_F(PatternUpload, FaultsDuringAnUploadCloseIt) {
    const Bytes pattern = patterned_bytes(2 * 131072);
    const std::string path = dir.write("p.bin", pattern);
    struct Case {
        const char* name;
        int64_t firmware;
        const char* kind;
        uint32_t after;  // operations of that kind that still succeed
        int32_t status;
    } cases[] = {
        {"second bulk chunk", 0, "bulk_out", 1, HOSTLINK_BULK_WRITE_FAILED},
        {"a window segment", 3, "register_write", 10, 1},
        {"the firmware information", 0, "register_read", 0, HOSTLINK_READ_FAILED},
    };
    for (const auto& c : cases) {
        for (const bool by_array : {false, true}) {
            brdctl::reset_library();
            kavrel_emu_set(board, "firmware_type", c.firmware);
            ASSERT_EQ(start(131072), 0);
            // The fault is set after the start, so that the start's own register accesses do not
            // use up the operations allowed to succeed.
            ASSERT_EQ(kavrel_emu_fault(board, c.kind, c.after, 1), 0);
            // The 5 must be overwritten with 0. When the firmware read fails, the first call is
            // also the last, so there the 0 has to come from the failing call itself.
            int32_t done = 5, status = 0;
            if (by_array) {
                status = KAVREL72BrdCtrl_Write_DDR_from_Array(pattern.data(), 0, 10000, nullptr, 131072, &done);
            } else {
                while (status == 0 && done != 1)
                    status = KAVREL72BrdCtrl_Write_DDR_from_File(path.c_str(), 0, 0, &done);
            }
            EXPECT_EQ(status, c.status) << c.name << (by_array ? " (array)" : " (file)");
            // This has to come before the log is cleared, since the reads it begins would
            // otherwise break the check for an empty log below.
            expect_slots_free();
            EXPECT_EQ(done, 0) << c.name;
            EXPECT_EQ(record().dac_stream_active, 0) << c.name;
            EXPECT_EQ(setting(board, "playback_starts"), 0) << c.name;
            kavrel_emu_access_clear(board);
            EXPECT_EQ(KAVREL72BrdCtrl_Write_DDR_from_File(path.c_str(), 0, 0, &done), KAVREL_UPLOAD_ORDER) << c.name;
            EXPECT_TRUE(access_log(board).empty() && bulk_lengths().empty()) << c.name << ": not resumed";
            // Withdraws the fault before the next run configures and starts the board again.
            kavrel_emu_fault(board, c.kind, 0, 0);
        }
    }
    // A failing playback start after the last chunk does not make a later
    // call send that chunk again.
    brdctl::reset_library();
    kavrel_emu_set(board, "firmware_type", 0);
    // 16384 words are a single chunk, so the first call sends all the data and goes straight on to
    // the playback start.
    ASSERT_EQ(start(16384), 0);
    ASSERT_EQ(kavrel_emu_fault(board, "register_write", 1, 1), 0);  // 0x20004 passes, 0x20000 fails
    int32_t done = 0;
    EXPECT_EQ(KAVREL72BrdCtrl_Write_DDR_from_File(path.c_str(), 0, 0, &done), HOSTLINK_WRITE_FAILED);
    // done is 1 although the call failed: it says that the data is out, not that playback runs, so
    // a caller has to look at the status as well.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(KAVREL72BrdCtrl_Write_DDR_from_File(path.c_str(), 0, 0, &done), KAVREL_UPLOAD_ORDER);
    // The log is not cleared between the two calls, so one transfer in total means that the second
    // call sent nothing.
    EXPECT_EQ(bulk_lengths().size(), 1u);
}

// From a two-column text file to what the board plays, by either upload,
// through either path.
TEST_F(PatternUpload, RoundTripFromTextToPlayback) {
    std::string text;
    constexpr int kLines = 40000;
    // The first column runs from -15000 to 14999. In the second, C++ takes the remainder with the
    // sign of the dividend, so -j % 999 runs from 0 down to -998.
    for (int j = 0; j < kLines; ++j) text += std::to_string(j % 30000 - 15000) + "\t" + std::to_string(-j % 999) + "\n";
    const Bytes text_bytes(text.begin(), text.end());
    const std::string input = dir.write("tones.txt", text_bytes);
    for (const int64_t firmware : {0, 3}) {
        for (const bool by_array : {false, true}) {
            replug();
            kavrel_emu_set(board, "firmware_type", firmware);
            ASSERT_EQ(configure({{"Format Pattern", "1,-1,2,-2"}}), 0);
            const int32_t channels[] = {1, -1, 2, -2};
            ParameterLists none{{"Gain", "1"}};
            // The conversion returns the number of lines. Each line becomes two 16-bit words, one
            // per channel, which gives the 4 * 40000 bytes expected of DAC_test.bin.
            ASSERT_EQ(KAVREL72BrdCtrl_Offset_BinRep(input.c_str(), "\t", dir.path().c_str(), nullptr, channels, 4, 2,
                                                    none.names.data(), none.values.data()),
                      kLines);
            const Bytes converted = read_file((dir.path() / "DAC_test.bin").string());
            ASSERT_EQ(converted.size(), 4u * kLines);
            const uint32_t samples = 2 * kLines;  // words of both channels
            if (by_array) {
                ASSERT_EQ(KAVREL72BrdCtrl_Write_to_DAC(samples, converted.data()), 0);
            } else {
                // start() is not used because it would configure again, with its own default
                // format in place of the four-entry one set above.
                ASSERT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(samples, 0), 0);
                ASSERT_EQ(upload_file((dir.path() / "DAC_test.bin").string()), 0);
            }
            // 80000 words: 79872 played, 81920 in DDR.
            expect_ddr_holds(converted, 81920);
            EXPECT_EQ(setting(board, "playback_state"), kLooping);
            // 80000 words round down to 312 * 256 = 79872 for playback. In DDR, the rest of 14464
            // words after the first chunk is padded to 16384, which makes 81920.
            EXPECT_EQ(setting(board, "playback_length") * 16, 79872);
            EXPECT_EQ(setting(board, "ddr_write_position"), 2 * 81920);
            // Tells the two paths apart: through the register window this count stays 0, while the
            // bulk path passes all 81920 words through it.
            EXPECT_EQ(setting(board, "read_controller_words"), firmware == 3 ? 0 : 81920);
        }
    }
}

}  // namespace
}  // namespace kavrel::test
