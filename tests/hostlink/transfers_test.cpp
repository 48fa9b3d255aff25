// Vendor requests, register transfers and bulk transfers.
#include <vector>

#include "support/virtual_board.h"

namespace {

using kavrel::test::control_log;
using kavrel::test::OpenBoardTest;
using kavrel::test::setting;

class HostlinkTransfers : public OpenBoardTest {
protected:
    // Needs at least one logged request, since back() on an empty log is undefined. It returns a
    // copy, so the result does not depend on the log staying alive.
    kavrel_emu_control last_request() { return control_log(board).back(); }
};

TEST_F(HostlinkTransfers, RegisterAddressIsSplitOverValueAndIndex) {
    const uint8_t bytes[4] = {0x00, 0x00, 0x00, 0x01};
    // The high half of the address, 0x0200, goes into value and the low half, 0x0010, into index.
    ASSERT_EQ(Write_U32_register(0x02000010, bytes, 4), HOSTLINK_OK);
    const auto c = last_request();
    EXPECT_EQ(c.request, 0xBA);
    EXPECT_EQ(c.device_to_host, 0);
    EXPECT_EQ(c.value, 0x0200);
    EXPECT_EQ(c.index, 0x0010);
    EXPECT_EQ(c.length, 4);
    EXPECT_EQ(c.data[3], 0x01);
}

TEST_F(HostlinkTransfers, RegisterBytesPassThroughUntouched) {
    const uint8_t written[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    ASSERT_EQ(Write_U32_register(0x420000, written, 4), HOSTLINK_OK);
    uint8_t read[4] = {};
    ASSERT_EQ(Read_U32_register(0x420000, read, 4), HOSTLINK_OK);
    // Compared as vectors because comparing the arrays themselves would compare their addresses.
    EXPECT_EQ(std::vector<uint8_t>(read, read + 4), std::vector<uint8_t>(written, written + 4));
    uint32_t stored = 0;
    kavrel_emu_register(board, 0x420000, &stored);
    // The first byte sent is the most significant one of the stored register: DE AD BE EF reads as
    // 0xDEADBEEF.
    EXPECT_EQ(stored, 0xDEADBEEFu);
}

TEST_F(HostlinkTransfers, FailingRegisterRequestsGiveTheirCodes) {
    uint8_t bytes[4] = {};
    kavrel_emu_fault(board, "register_write", 0, 1);
    EXPECT_EQ(Write_U32_register(0x420000, bytes, 4), HOSTLINK_WRITE_FAILED);
    EXPECT_EQ(Write_U32_register(0x420000, bytes, 4), HOSTLINK_OK);
    // Skips one read and fails the next, so the first call below succeeds and the second does not.
    kavrel_emu_fault(board, "register_read", 1, 1);
    EXPECT_EQ(Read_U32_register(0x420000, bytes, 4), HOSTLINK_OK);
    EXPECT_EQ(Read_U32_register(0x420000, bytes, 4), HOSTLINK_READ_FAILED);
    // Register reads travel as control requests, so a fault on control requests reaches them too
    // and gives the same code.
    kavrel_emu_fault(board, "control", 0, 1);
    EXPECT_EQ(Read_U32_register(0x420000, bytes, 4), HOSTLINK_READ_FAILED);
}

TEST_F(HostlinkTransfers, AnyVendorRequestGoesOutWithTheCallersFields) {
    uint8_t answer[16] = {};
    ASSERT_EQ(ControlTransfer_In(0xE1, 0x00FF, 0x00FF, answer, sizeof answer), HOSTLINK_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(answer)), "RE10RARa");
    const uint8_t payload[2] = {1, 2};
    EXPECT_EQ(ControlTransfer_Out(0x55, 1, 2, payload, 2), HOSTLINK_FAILED);  // the firmware stalls it
    // A stalled request is still logged, with ok at 0, so its fields can be checked after the
    // failure.
    const auto c = last_request();
    EXPECT_EQ(c.request, 0x55);
    EXPECT_EQ(c.value, 1);
    EXPECT_EQ(c.index, 2);
    EXPECT_EQ(c.ok, 0);
}

TEST_F(HostlinkTransfers, BulkWriteLandsInDdr) {
    const std::vector<uint8_t> data{0x34, 0x12, 0x78, 0x56};
    ASSERT_EQ(Write_To_FPGA(4, data.data()), HOSTLINK_OK);
    // The transfer length counts bytes and the DDR read counts 16-bit words. Pairs are low byte
    // first: 34 12 is stored as 0x1234.
    uint16_t words[2] = {};
    ASSERT_EQ(kavrel_emu_ddr_read(board, 0, words, 2), 2u);
    EXPECT_EQ(words[0], 0x1234);
    EXPECT_EQ(words[1], 0x5678);
    kavrel_emu_fault(board, "bulk_out", 0, 1);
    EXPECT_EQ(Write_To_FPGA(4, data.data()), HOSTLINK_BULK_WRITE_FAILED);
}

TEST_F(HostlinkTransfers, BulkReadDeliversTheStream) {
    std::vector<uint8_t> data(8);
    ASSERT_EQ(Read_From_FPGA(8, data.data()), HOSTLINK_OK);
    EXPECT_EQ(data, (std::vector<uint8_t>{0, 0, 1, 0, 2, 0, 3, 0}));
    // Without a fault the first wait succeeds, so no reset is spent.
    EXPECT_EQ(setting(board, "fx3_resets"), 0);
}

// Waits that time out are retried with a device reset before each new wait.
struct RetryCase {
    uint32_t failing_waits;
    int32_t status;
    int64_t resets;
};

// Takes the opened board from HostlinkTransfers and adds the case parameter, so each case starts
// with a fresh reset count.
class HostlinkBulkRetry : public HostlinkTransfers, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(HostlinkBulkRetry, ResetsBetweenWaits) {
    const auto& c = GetParam();
    kavrel_emu_fault(board, "bulk_in", 0, c.failing_waits);
    // The 0xEE filling cannot be mistaken for stream data, so the comparison below shows that the
    // bytes were really delivered.
    std::vector<uint8_t> data(4, 0xEE);
    EXPECT_EQ(Read_From_FPGA(4, data.data()), c.status);
    EXPECT_EQ(setting(board, "fx3_resets"), c.resets);
    if (c.status == HOSTLINK_OK) {
        // The stream still begins at word 0: the waits that failed consumed none of it.
        EXPECT_EQ(data, (std::vector<uint8_t>{0, 0, 1, 0}));
    }
}

// A read gets three waits with a reset only between them. Three failures therefore give 2 resets,
// not 3, and the call then fails.
INSTANTIATE_TEST_SUITE_P(Waits, HostlinkBulkRetry,
                         ::testing::Values(RetryCase{1, HOSTLINK_OK, 1}, RetryCase{2, HOSTLINK_OK, 2},
                                           RetryCase{3, HOSTLINK_BULK_READ_FAILED, 2}));

// A short transfer is not retried as a timed-out wait is: a single one fails the call. The next
// read works again without reopening.
TEST_F(HostlinkTransfers, ShortBulkReadIsAFailure) {
    kavrel_emu_fault(board, "bulk_in_short", 0, 1);
    std::vector<uint8_t> data(8);
    EXPECT_EQ(Read_From_FPGA(8, data.data()), HOSTLINK_BULK_READ_FAILED);
    EXPECT_EQ(Read_From_FPGA(8, data.data()), HOSTLINK_OK);
}

TEST_F(HostlinkTransfers, PulledBoardFailsEveryTransfer) {
    // One transfer passes, then the board goes away. The fault fires once, but the board stays
    // gone, so all the later calls fail, each with the code of its own kind.
    kavrel_emu_fault(board, "unplug", 1, 1);
    uint8_t bytes[8] = {};
    EXPECT_EQ(Read_U32_register(0x420000, bytes, 4), HOSTLINK_OK);
    EXPECT_EQ(Read_U32_register(0x420000, bytes, 4), HOSTLINK_READ_FAILED);
    EXPECT_EQ(Write_U32_register(0x420000, bytes, 4), HOSTLINK_WRITE_FAILED);
    EXPECT_EQ(Write_To_FPGA(8, bytes), HOSTLINK_BULK_WRITE_FAILED);
    EXPECT_EQ(Read_From_FPGA(8, bytes), HOSTLINK_BULK_READ_FAILED);
}

}  // namespace
