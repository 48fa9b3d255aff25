// The shared playback path on a virtual board: the pattern it builds from
// converter values is what the board's own text conversion makes of the
// same values, it lands in DDR, and the engine plays it as asked.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli/common/board_access.h"
#include "cli/common/playback.h"
#include "kavrel/emu.h"
#include "support/temp_file.h"

namespace {

using namespace kavrel::tool;

// Sends patterns to an emulated board and inspects the memory and engine state they produce. The
// fixture plugs and opens a fresh board for each test, and its ddr and setting helpers read the
// emulator directly instead of asking the library that did the work. The main test plays the same
// values twice, once packed by board_pattern and once as a text file, and requires identical
// memory. The others cover the loop and trigger modes and the requests that must be refused.
class Playback : public ::testing::Test {
protected:
    void SetUp() override {
        kavrel_emu_unplug_all();
        board_id_ = kavrel_emu_plug("VRTL0001", 1);
        ASSERT_GE(board_id_, 0);
        std::string error;
        ASSERT_EQ(open_board("", board_, error), 0) << error;
    }
    void TearDown() override {
        close_board(board_);
        kavrel_emu_unplug_all();
    }
    std::vector<uint16_t> ddr(size_t words) const {
        std::vector<uint16_t> out(words);
        EXPECT_EQ(kavrel_emu_ddr_read(board_id_, 0, out.data(), words), words);
        return out;
    }
    int64_t setting(const char* name) const {
        int64_t v = -1;
        EXPECT_EQ(kavrel_emu_get(board_id_, name, &v), 0) << name;
        return v;
    }

    int board_id_ = -1;
    OpenBoard board_;
};

// Values of a few channels, sample i of channel c: a ramp with a sign change.
std::vector<int32_t> ramp_values(int channels, size_t n, int bits) {
    std::vector<int32_t> v;
    // Values start at the most negative code and climb by 37, wrapping at the top. With 12 bits
    // channel 0 goes from -2048 past zero between samples 55 and 56 (-13, then 24). Channels start
    // 1000 apart, so a swap is visible. Twice this value must fit an int, which limits bits to 30.
    const int32_t half = 1 << (bits - 1);
    for (int c = 0; c < channels; ++c)
        for (size_t i = 0; i < n; ++i) v.push_back(static_cast<int32_t>((i * 37 + static_cast<size_t>(c) * 1000) % (2 * half)) - half);
    return v;
}

TEST_F(Playback, ValuesLandInDdrAsTheBoardsConversionLaysThemOut) {
    struct Case {
        int channels, bits;
        CodeFormat code;
    };
    const Case cases[] = {{1, 16, CodeFormat::offset}, {2, 14, CodeFormat::twos}, {4, 12, CodeFormat::offset}};
    const kavrel::test::TempDir dir;
    for (const Case& k : cases) {
        const size_t n = 512;
        const auto values = ramp_values(k.channels, n, k.bits);
        PlaybackRequest r;
        r.channels = k.channels;
        r.bits = k.bits;
        r.code = k.code;
        std::string error;
        ASSERT_EQ(run_playback(*board_.library, r, board_pattern(values, k.channels, k.bits, k.code), nullptr, error), 0)
            << error;
        // Copied now, because the text playback further down writes to the same DDR words.
        const auto from_values = ddr(n * static_cast<size_t>(k.channels));
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < k.channels; ++c) {
                // DDR word = pattern bytes 2w (low) and 2w + 1 (high); the
                // conversion writes each code high byte first.
                const uint16_t code = pattern_word(values[static_cast<size_t>(c) * n + i], k.bits, k.code);
                // Memory is interleaved although the values are planar: with 4 channels, sample 3
                // of channel 2 is word 14. The expression swaps the bytes, 0x1234 becoming 0x3412,
                // and the cast drops the bits shifted above 16.
                ASSERT_EQ(from_values[i * static_cast<size_t>(k.channels) + static_cast<size_t>(c)],
                          static_cast<uint16_t>(code >> 8 | code << 8))
                    << k.channels << " channels, sample " << i;
            }

        // The same values as a text pattern in 16-bit scale, through the
        // board library's own conversion.
        const std::string path = (dir.path() / "pattern.txt").string();
        {
            // The enclosing block ends the stream's life, which flushes and closes the file before
            // the library opens it.
            std::ofstream text(path);
            for (size_t i = 0; i < n; ++i) {
                // Text values are in 16-bit scale, so 14-bit values are multiplied by 4 and 12-bit
                // ones by 16: -2048 becomes -32768.
                for (int c = 0; c < k.channels; ++c)
                    text << (c ? " " : "") << values[static_cast<size_t>(c) * n + i] * (1 << (16 - k.bits));
                text << "\n";
            }
        }
        uint32_t lines = 0;
        ASSERT_EQ(run_text_playback(*board_.library, r, path, nullptr, lines, error), 0) << error;
        // One text line carries one sample of all channels, so the count does not grow with the
        // channels.
        EXPECT_EQ(lines, n);
        EXPECT_EQ(ddr(n * static_cast<size_t>(k.channels)), from_values) << k.channels << " channels";
    }
}

TEST_F(Playback, PlaysOnceInALoopOrAfterTheTrigger) {
    const auto values = ramp_values(1, 1024, 16);
    const auto pattern = board_pattern(values, 1, 16, CodeFormat::offset);
    struct Case {
        bool loop, trigger;
        int64_t state;
    };
    // The engine reports 2 while looping, 1 for a single pass and 3 while it waits for the
    // trigger, even if a loop was asked for.
    for (const Case k : {Case{true, false, 2}, Case{false, false, 1}, Case{true, true, 3}}) {
        PlaybackRequest r;
        r.loop = k.loop;
        r.wait_for_trigger = k.trigger;
        std::string error;
        ASSERT_EQ(run_playback(*board_.library, r, pattern, nullptr, error), 0) << error;
        EXPECT_EQ(setting("playback_state"), k.state) << "loop " << k.loop << " trigger " << k.trigger;
        // The engine counts its length in units of 16 words, so 1024 words read as 64.
        EXPECT_EQ(setting("playback_length") * 16, 1024);
    }
}

TEST_F(Playback, RefusesPatternsThePlaybackCannotPlayWhole) {
    std::string error;
    PlaybackRequest r;
    // 1000 words are three blocks of 256 and 232 words more.
    EXPECT_FALSE(check_playback_request(r, 1000, error)) << "not whole blocks of 256 words";
    EXPECT_FALSE(check_playback_request(r, 0, error));
    r.bits = 17;
    EXPECT_FALSE(check_playback_request(r, 1024, error));
    // Back to a valid width, so that the next check depends on channels and samples alone.
    r.bits = 16;
    r.channels = 2;
    // The block rule applies to words over all channels: 128 samples of 2 channels make exactly
    // one block of 256.
    EXPECT_TRUE(check_playback_request(r, 128, error));

    const kavrel::test::TempDir dir;
    const std::string path = dir.write("short.txt", {'1', '\n', '2', '\n'});
    uint32_t lines = 0;
    r.channels = 1;
    // The file itself can be read, but its two lines fall short of a block. The missing file below
    // gets a different status, so a caller can tell the two apart.
    EXPECT_EQ(run_text_playback(*board_.library, r, path, nullptr, lines, error), KAVREL_PATTERN_TOO_SHORT) << error;
    EXPECT_EQ(run_text_playback(*board_.library, r, (dir.path() / "missing.txt").string(), nullptr, lines, error),
              KAVREL_CONVERT_INPUT_ERROR);
}

}  // namespace
