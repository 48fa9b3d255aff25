// Vendor requests with more data than libusb-1.0 takes on Linux (over 4096
// bytes), through libusb and usbfs under umockdev: each must reach the board
// as one control transfer of its full length.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "kavrel/emu.h"
#include "platform/usb/usb.h"
#include "support/usbfs_face.h"

namespace {

using namespace kavrel::usb;

// The MIF memory: a write replaces its content with the bytes sent, a read
// answers it (zeros past its end), so both directions can be checked.
constexpr ControlRequest kMifWrite{0x40, 0xBA, 0x0080, 0x1100};
constexpr ControlRequest kMifRead{0xC0, 0xBB, 0x0080, 0x1100};
constexpr unsigned kTimeoutMs = 1000;

std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

class LargeControl : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kavrel::test::usbfs_face()) GTEST_SKIP() << "the libusb path applies on the usbfs face only";
        kavrel_emu_unplug_all();
        board = kavrel_emu_plug("RE10RARa", 1);
        auto devices = list_devices();
        ASSERT_FALSE(devices.empty());
        device = devices.back()->open(false);  // vendor requests to the device need no interface
        ASSERT_TRUE(device);
        kavrel_emu_access_clear(board);
    }
    void TearDown() override {
        device.reset();
        kavrel_emu_unplug_all();
    }

    bool control(const ControlRequest& r, std::vector<uint8_t>& data, size_t& moved) {
        return device->control(r, data, kTimeoutMs, moved);
    }
    // The one vendor request the board saw, with its length.
    void expect_one_request(uint8_t request, size_t length) {
        ASSERT_EQ(kavrel_emu_control_count(board), 1u);
        kavrel_emu_control c{};
        ASSERT_EQ(kavrel_emu_control_at(board, 0, &c), 0);
        EXPECT_EQ(c.request, request);
        EXPECT_EQ(c.length, length);
        kavrel_emu_access_clear(board);
    }

    int board = -1;
    std::unique_ptr<Device> device;
};

TEST_F(LargeControl, InAndOutMoveTheirWholeLengthInOneRequest) {
    // Both sides of the libusb limit, and the largest data stage there is.
    for (size_t n : {size_t{4096}, size_t{4097}, size_t{16384}, size_t{65535}}) {
        SCOPED_TRACE(n);
        auto sent = pattern(n);
        size_t moved = 0;
        ASSERT_TRUE(control(kMifWrite, sent, moved));
        EXPECT_EQ(moved, n);
        expect_one_request(0xBA, n);
        std::vector<uint8_t> memory(n + 1);
        ASSERT_EQ(kavrel_emu_mif_memory(board, memory.data(), memory.size()), n);
        memory.resize(n);
        EXPECT_EQ(memory, sent);

        std::vector<uint8_t> read(n, 0xEE);
        ASSERT_TRUE(control(kMifRead, read, moved));
        EXPECT_EQ(moved, n);
        expect_one_request(0xBB, n);
        EXPECT_EQ(read, sent);
    }
}

TEST_F(LargeControl, AStallFailsTheRequestAndTheNextOneWorks) {
    std::vector<uint8_t> data(16384);
    size_t moved = 1;
    ASSERT_EQ(kavrel_emu_fault(board, "control", 0, 1), 0);
    EXPECT_FALSE(control(kMifRead, data, moved));
    EXPECT_EQ(moved, 0u);
    EXPECT_TRUE(control(kMifRead, data, moved));
    EXPECT_EQ(moved, data.size());
}

TEST_F(LargeControl, ARequestLeftUnansweredTimesOutAndTheNextOneWorks) {
    for (size_t n : {size_t{16384}, size_t{8}}) {  // the usbfs path, and libusb's for comparison
        SCOPED_TRACE(n);
        std::vector<uint8_t> data(n);
        size_t moved = 1;
        ASSERT_EQ(kavrel_emu_set(board, "usbfs_unanswered_requests", 1), 0);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(device->control(kMifRead, data, 100, moved));
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
        EXPECT_EQ(moved, 0u);
        EXPECT_EQ(kavrel_emu_control_count(board), 0u);  // the board never saw it
        EXPECT_TRUE(control(kMifRead, data, moved));
        EXPECT_EQ(moved, n);
        expect_one_request(0xBB, n);
    }
}

TEST_F(LargeControl, AnUnplugDuringTheRequestFailsItAndEveryLaterOne) {
    std::vector<uint8_t> data = pattern(16384);
    size_t moved = 1;
    ASSERT_EQ(kavrel_emu_fault(board, "unplug", 0, 1), 0);
    EXPECT_FALSE(control(kMifWrite, data, moved));
    EXPECT_EQ(moved, 0u);
    EXPECT_FALSE(control(kMifRead, data, moved));
    EXPECT_FALSE(control(kMifWrite, data, moved));
    std::vector<uint8_t> small(4);
    EXPECT_FALSE(control(kMifRead, small, moved));  // libusb's path agrees
    EXPECT_FALSE(device->reset());
}

}  // namespace
