// The hostlink_* overlapped transfers: several bulk transfers in flight from
// the slots' own buffers, and what a pulled cable or a broken device does to
// them. On the usbfs face the board also reports how the link was driven.
#include <cstring>
#include <string>
#include <vector>

#include "support/usbfs_face.h"
#include "support/virtual_board.h"

namespace {

using kavrel::test::OpenBoardTest;
using kavrel::test::setting;
using kavrel::test::usbfs_face;

constexpr uint32_t kChunk = HOSTLINK_SLOT_BYTES;

uint16_t word_at(const uint8_t* bytes, size_t i) { return static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8); }

class OverlappedTransfers : public OpenBoardTest {
protected:
    void SetUp() override {
        OpenBoardTest::SetUp();
        ASSERT_EQ(kavrel_emu_set_source(board, "ramp"), 0);
    }
    void TearDown() override {
        hostlink_cancel();
        OpenBoardTest::TearDown();
    }
};

TEST_F(OverlappedTransfers, ReadsInFlightTogetherArriveInOrder) {
    for (int32_t slot = 0; slot < HOSTLINK_SLOTS; ++slot) ASSERT_EQ(hostlink_read_begin(slot, kChunk), 0);
    size_t word = 0;
    for (int32_t slot = 0; slot < HOSTLINK_SLOTS; ++slot) {
        ASSERT_EQ(hostlink_wait(slot), 0);
        const uint8_t* bytes = hostlink_slot_buffer(slot);
        for (size_t i = 0; i < kChunk / 2; ++i, ++word)
            ASSERT_EQ(word_at(bytes, i), word % 65536) << "slot " << slot << " word " << i;
    }
    if (usbfs_face()) {
        // Scatter-gather: one URB per transfer, all four on the link at once.
        EXPECT_EQ(setting(board, "usbfs_max_in_flight"), HOSTLINK_SLOTS);
        EXPECT_EQ(setting(board, "usbfs_bulk_urbs"), HOSTLINK_SLOTS);
        EXPECT_EQ(setting(board, "usbfs_bulk_bytes"), int64_t{HOSTLINK_SLOTS} * kChunk);
    }
}

TEST_F(OverlappedTransfers, WritesInFlightTogetherLandInOrder) {
    for (int32_t slot = 0; slot < 2; ++slot) {
        uint8_t* bytes = hostlink_slot_buffer(slot);
        ASSERT_NE(bytes, nullptr);
        std::memset(bytes, 0x11 * (slot + 1), 64);
        ASSERT_EQ(hostlink_write_begin(slot, 64), 0);
    }
    EXPECT_EQ(hostlink_wait(0), 0);
    EXPECT_EQ(hostlink_wait(1), 0);
    std::vector<uint16_t> ddr(64);
    ASSERT_EQ(kavrel_emu_ddr_read(board, 0, ddr.data(), ddr.size()), ddr.size());
    EXPECT_EQ(ddr[0], 0x1111);
    EXPECT_EQ(ddr[31], 0x1111);
    EXPECT_EQ(ddr[32], 0x2222);
}

TEST_F(OverlappedTransfers, ArgumentsOutsideTheSlotsAreRefused) {
    EXPECT_EQ(hostlink_slot_buffer(-1), nullptr);
    EXPECT_EQ(hostlink_slot_buffer(HOSTLINK_SLOTS), nullptr);
    EXPECT_EQ(hostlink_read_begin(HOSTLINK_SLOTS, 16), HOSTLINK_BULK_READ_FAILED);
    EXPECT_EQ(hostlink_read_begin(0, 0), HOSTLINK_BULK_READ_FAILED);
    EXPECT_EQ(hostlink_read_begin(0, kChunk + 1), HOSTLINK_BULK_READ_FAILED);
    EXPECT_EQ(hostlink_write_begin(0, kChunk + 1), HOSTLINK_BULK_WRITE_FAILED);
    EXPECT_EQ(hostlink_wait(0), HOSTLINK_BULK_READ_FAILED);  // nothing started
    ASSERT_EQ(hostlink_read_begin(0, 16), 0);
    EXPECT_EQ(hostlink_read_begin(0, 16), HOSTLINK_BULK_READ_FAILED);  // busy
    Close_FX3();
    EXPECT_EQ(hostlink_slot_buffer(0), nullptr);
    EXPECT_EQ(hostlink_read_begin(0, 16), HOSTLINK_BULK_READ_FAILED);
}

TEST_F(OverlappedTransfers, AFailedTransferTakesBackTheOthers) {
    ASSERT_EQ(kavrel_emu_fault(board, "bulk_out", 0, 1), 0);
    ASSERT_EQ(hostlink_write_begin(0, 64), 0);
    ASSERT_EQ(hostlink_read_begin(1, 64), 0);
    EXPECT_EQ(hostlink_wait(0), HOSTLINK_BULK_WRITE_FAILED);
    EXPECT_EQ(hostlink_wait(1), HOSTLINK_BULK_READ_FAILED);  // cancelled with it
    ASSERT_EQ(hostlink_read_begin(1, 64), 0);                // the slot is free again
    EXPECT_EQ(hostlink_wait(1), 0);
}

// A read that does not come is waited for as Read_From_FPGA waits: after
// each of the first two failures the device is reset (the read behind it
// taken back) and the read started again; a third failure gives up.
TEST_F(OverlappedTransfers, ReadWaitStartsAReadThatDoesNotComeAgain) {
    struct Case {
        uint32_t failures;
        int32_t status;
        int64_t resets;
    };
    constexpr uint32_t kBytes = 64;
    size_t word = 0;  // of the stream, at the next read's start
    for (const Case& c : {Case{1, 0, 1}, Case{2, 0, 2}, Case{3, HOSTLINK_BULK_READ_FAILED, 2}}) {
        SCOPED_TRACE(testing::Message() << c.failures << " failures");
        const int64_t resets = setting(board, "fx3_resets");
        ASSERT_EQ(kavrel_emu_fault(board, "bulk_in", 0, c.failures), 0);
        ASSERT_EQ(hostlink_read_begin(0, kBytes), 0);
        ASSERT_EQ(hostlink_read_begin(1, kBytes), 0);
        int32_t restarted = 0;
        EXPECT_EQ(hostlink_read_wait(0, &restarted), c.status);
        EXPECT_EQ(restarted, 1);
        EXPECT_EQ(setting(board, "fx3_resets") - resets, c.resets);
        EXPECT_EQ(hostlink_wait(1), HOSTLINK_BULK_READ_FAILED);  // taken back by the reset
        if (c.status != 0) continue;
        EXPECT_EQ(word_at(hostlink_slot_buffer(0), 0), word);
        ASSERT_EQ(hostlink_read_begin(1, kBytes), 0);
        EXPECT_EQ(hostlink_read_wait(1, &restarted), 0);
        EXPECT_EQ(restarted, 0);
        EXPECT_EQ(word_at(hostlink_slot_buffer(1), 0), word + kBytes / 2);
        word += kBytes;  // two reads of kBytes / 2 words
    }
}

// A cable pulled with transfers in flight: each call fails, none hangs past
// its time-out, and the board plugged in again is found and opened.
TEST_F(OverlappedTransfers, UnplugWithTransfersInFlightThenPlugAgain) {
    ASSERT_EQ(hostlink_read_begin(0, kChunk), 0);
    ASSERT_EQ(hostlink_read_begin(1, kChunk), 0);
    kavrel_emu_unplug(board);
    EXPECT_NE(hostlink_wait(0), 0);
    EXPECT_NE(hostlink_wait(1), 0);
    uint8_t bytes[4] = {};
    EXPECT_NE(Read_From_FPGA(sizeof bytes, bytes), 0);
    EXPECT_NE(Read_U32_register(0x02000010, bytes, 4), 0);
    Close_FX3();
    board = plug_and_open("RE10RARb");
    EXPECT_EQ(Read_U32_register(0x02000010, bytes, 4), 0);
    EXPECT_EQ(Read_From_FPGA(sizeof bytes, bytes), 0);
}

class BrokenDevices : public kavrel::test::VirtualBoardTest {
protected:
    // The one board listed and its FX3 opened.
    static void list_and_open() {
        int32_t count = 0;
        char serials[64] = {}, ids[64] = {};
        ASSERT_EQ(Get_Device_List(&count, serials, ids), 0);
        ASSERT_EQ(count, 1);
        ASSERT_EQ(Initialize_FX3(0), 0);
    }
};

// A device that enumerates without its bulk IN endpoint opens (reads need
// it, the control endpoint does not) and refuses every read.
TEST_F(BrokenDevices, WithoutABulkInEndpointReadsAreRefused) {
    if (!usbfs_face()) GTEST_SKIP() << "descriptors are chosen on the usbfs face only";
    const int board = kavrel_emu_plug("RE10RARa", 1);
    ASSERT_EQ(kavrel_emu_set(board, "usbfs_no_bulk_in", 1), 0);
    list_and_open();
    uint8_t bytes[4] = {};
    EXPECT_EQ(Read_From_FPGA(sizeof bytes, bytes), HOSTLINK_BULK_READ_FAILED);
    EXPECT_EQ(hostlink_read_begin(0, 4), HOSTLINK_BULK_READ_FAILED);
    EXPECT_EQ(Read_U32_register(0x02000010, bytes, 4), 0);
}

TEST_F(BrokenDevices, BelowSuperSpeedOneWarningGivesTheRate) {
    if (!usbfs_face()) GTEST_SKIP() << "the link speed is chosen on the usbfs face only";
    const int board = kavrel_emu_plug("RE10RARa", 1);
    ASSERT_EQ(kavrel_emu_set(board, "usbfs_usb2", 1), 0);
    testing::internal::CaptureStderr();
    list_and_open();
    Close_FX3();
    ASSERT_EQ(Initialize_FX3(0), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("480 Mbit/s, below SuperSpeed: expect at most about 40 MB/s"), std::string::npos) << err;
    EXPECT_EQ(err.find("SuperSpeed"), err.rfind("SuperSpeed")) << "warned more than once: " << err;
}

}  // namespace
