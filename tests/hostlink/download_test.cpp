// FPGA download: announcement, 64 KiB chunks, trailer, completion polls.
#include <vector>

#include "support/temp_file.h"
#include "support/virtual_board.h"

namespace {

using kavrel::test::control_log;
using kavrel::test::OpenBoardTest;
using kavrel::test::patterned_bytes;
using kavrel::test::setting;
using kavrel::test::TempDir;

// Checks FPGA_FPP_Fw_Dwnld and Write_File_To_FPGA by what the emulated board recorded. A download
// announces its size in a control request, sends the file in bulk transfers of at most 65536
// bytes, adds a trailer of two zero bytes, then polls the status up to ten times. The fixture
// reads the control log and the bulk lengths back from the board. Faults set before a call stop it
// at a chosen step, and the tests compare the returned code and what had arrived by then.
constexpr uint8_t kDownloadStart = 0xB2;
constexpr uint8_t kDownloadStatus = 0xB1;

// 32-bit FNV-1a: each byte is xored in before the multiplication, which wraps modulo 2^32. The
// order matters, because the result is compared with the checksum the board reports.
uint32_t fnv1a(const std::vector<uint8_t>& bytes) {
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    return h;
}

class FpgaDownload : public OpenBoardTest {
protected:
    std::vector<uint32_t> bulk_lengths() {
        std::vector<uint32_t> out(kavrel_emu_bulk_out_count(board));
        for (size_t i = 0; i < out.size(); ++i) kavrel_emu_bulk_out_at(board, i, &out[i]);
        return out;
    }
    std::vector<kavrel_emu_control> requests(uint8_t code) {
        std::vector<kavrel_emu_control> out;
        for (const auto& c : control_log(board))
            if (c.request == code) out.push_back(c);
        return out;
    }
    TempDir dir;
};

struct ChunkCase {
    size_t file_bytes;
    std::vector<uint32_t> transfers;  // file chunks, then the 2-byte trailer
};

class FpgaDownloadChunks : public FpgaDownload, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(FpgaDownloadChunks, AnnouncesStreamsAndCompletes) {
    const auto image = patterned_bytes(GetParam().file_bytes);
    const auto path = dir.write("image.rbf", image);
    ASSERT_EQ(FPGA_FPP_Fw_Dwnld(path.c_str()), HOSTLINK_OK);

    const auto start = requests(kDownloadStart);
    ASSERT_EQ(start.size(), 1u);
    // The trailer is part of the announced size: a file of 65636 bytes announces 65638, or
    // 0x00010066, sent as 66 00 01 00.
    const uint32_t announced = static_cast<uint32_t>(image.size() + 2);
    EXPECT_EQ(start[0].length, 4);
    EXPECT_EQ(start[0].data[0], announced & 0xFF);  // least significant byte first
    EXPECT_EQ(start[0].data[1], (announced >> 8) & 0xFF);
    EXPECT_EQ(start[0].data[2], (announced >> 16) & 0xFF);
    EXPECT_EQ(start[0].data[3], announced >> 24);
    EXPECT_EQ(bulk_lengths(), GetParam().transfers);

    auto with_trailer = image;
    with_trailer.insert(with_trailer.end(), {0, 0});
    EXPECT_EQ(setting(board, "fpga_configured"), 1);
    EXPECT_EQ(setting(board, "fpga_image_bytes"), static_cast<int64_t>(with_trailer.size()));
    EXPECT_EQ(setting(board, "fpga_image_checksum"), fnv1a(with_trailer));
    EXPECT_EQ(requests(kDownloadStatus).size(), 1u);
    EXPECT_EQ(setting(board, "fx3_resets"), 2);  // before and after
}

// One byte gives a single short chunk, 65636 bytes a full chunk with 100 left over, and 131072
// bytes exactly two full chunks with no empty one before the trailer.
INSTANTIATE_TEST_SUITE_P(Sizes, FpgaDownloadChunks,
                         ::testing::Values(ChunkCase{1, {1, 2}}, ChunkCase{65536 + 100, {65536, 100, 2}},
                                           ChunkCase{131072, {65536, 65536, 2}}));

TEST_F(FpgaDownload, StatusThatNeverReadsOneGivesNotDoneAfterTenPolls) {
    // Ten unfinished answers use up every poll; with 9, as in the next test, the tenth poll still
    // succeeds.
    kavrel_emu_set(board, "fpga_done_after_polls", 10);
    const auto path = dir.write("image.rbf", patterned_bytes(1000));
    EXPECT_EQ(FPGA_FPP_Fw_Dwnld(path.c_str()), HOSTLINK_FPGA_NOT_DONE);
    EXPECT_EQ(requests(kDownloadStatus).size(), 10u);
    EXPECT_EQ(setting(board, "fx3_resets"), 1);  // not reset after a failure
}

TEST_F(FpgaDownload, StatusReadingOneOnTheTenthPollSucceeds) {
    kavrel_emu_set(board, "fpga_done_after_polls", 9);
    const auto path = dir.write("image.rbf", patterned_bytes(1000));
    EXPECT_EQ(FPGA_FPP_Fw_Dwnld(path.c_str()), HOSTLINK_OK);
    EXPECT_EQ(requests(kDownloadStatus).size(), 10u);
}

TEST_F(FpgaDownload, FailuresStopTheDownloadWithTheirCodes) {
    const auto path = dir.write("image.rbf", patterned_bytes(70000));
    kavrel_emu_fault(board, "bulk_out", 1, 1);  // the second chunk
    EXPECT_EQ(FPGA_FPP_Fw_Dwnld(path.c_str()), HOSTLINK_BULK_WRITE_FAILED);
    // 70000 bytes split into 65536 and 4464. The faulted second transfer is not recorded, so only
    // the first appears.
    EXPECT_EQ(bulk_lengths(), (std::vector<uint32_t>{65536}));

    // The numbers are transfers to let through, then transfers to fail, counted from this call on:
    // both chunks pass and the third transfer fails.
    kavrel_emu_fault(board, "bulk_out", 2, 1);  // the trailer
    EXPECT_EQ(FPGA_FPP_Fw_Dwnld(path.c_str()), HOSTLINK_BULK_WRITE_FAILED);

    kavrel_emu_fault(board, "control", 0, 1);  // the announcement
    EXPECT_EQ(FPGA_FPP_Fw_Dwnld(path.c_str()), HOSTLINK_FAILED);

    kavrel_emu_fault(board, "control", 1, 1);  // the first status poll
    EXPECT_EQ(FPGA_FPP_Fw_Dwnld(path.c_str()), HOSTLINK_FAILED);
    EXPECT_EQ(setting(board, "fpga_configured"), 1);  // the image did arrive
}

TEST_F(FpgaDownload, MissingImageIsReportedBeforeAnythingIsSent) {
    EXPECT_EQ(FPGA_FPP_Fw_Dwnld((dir.path() / "missing.rbf").c_str()), HOSTLINK_FILE_ERROR);
    EXPECT_EQ(FPGA_FPP_Fw_Dwnld(nullptr), HOSTLINK_FILE_ERROR);
    EXPECT_TRUE(requests(kDownloadStart).empty());
}

TEST_F(FpgaDownload, FileStreamingEdgeCases) {
    const auto path = dir.write("image.rbf", patterned_bytes(100));
    EXPECT_EQ(Write_File_To_FPGA(0, path.c_str()), HOSTLINK_BULK_WRITE_FAILED);
    EXPECT_EQ(Write_File_To_FPGA(101, path.c_str()), HOSTLINK_FILE_ERROR);  // never stale bytes
    EXPECT_EQ(Write_File_To_FPGA(50, path.c_str()), HOSTLINK_OK);
    // Only the 50-byte call left a transfer, taken from a longer file; the calls with 0 and 101
    // bytes sent nothing.
    EXPECT_EQ(bulk_lengths(), (std::vector<uint32_t>{50}));
    EXPECT_EQ(Write_File_To_FPGA(10, (dir.path() / "missing").c_str()), HOSTLINK_FILE_ERROR);
}

TEST_F(FpgaDownload, NewDownloadUnconfiguresUntilComplete) {
    const auto path = dir.write("image.rbf", patterned_bytes(100));
    ASSERT_EQ(FPGA_FPP_Fw_Dwnld(path.c_str()), HOSTLINK_OK);
    // The first chunk already fails, so the old configuration is lost before any new image data
    // arrives.
    kavrel_emu_fault(board, "bulk_out", 0, 1);
    EXPECT_EQ(FPGA_FPP_Fw_Dwnld(path.c_str()), HOSTLINK_BULK_WRITE_FAILED);
    EXPECT_EQ(setting(board, "fpga_configured"), 0);
}

}  // namespace
