// FPGA configuration of the earlier board over JTAG, through the export,
// against the virtual board's chain on port D: the messages on both
// streams, the results, the image the FPGA received, and the state the
// port is left in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "brdctl/jtag/jtag_state.h"
#include "jtag_board.h"
#include "support/temp_file.h"
#include "support/usbfs_face.h"

namespace {

using namespace kavrel;
using test::JtagBoardTest;
using Bytes = std::vector<uint8_t>;

constexpr int64_t kLeadInBits = 17408;

const std::string kChainChecked =
    "Info: family: ARRIA V(23)\n"
    "dev count 1"
    "Info: Detected 1 device(s) in chain...\n"
    "Info: Dev1: Altera: 0x29310DD\n";

// Standard output of one attempt at device 1 up to the file's opening.
std::string attempt_opening(int retry, const std::string& path) {
    std::string s = retry == 0 ? "Info: Configuration setup device #1\n"
                               : "Info: Configuration setup device #1 (Retry# " + std::to_string(retry) + ")\n";
    return s + "Info: Programming file #1: \"" + path + "\" opened...\n";
}

// Standard output of one whole attempt at device 1.
std::string attempt(int retry, const std::string& path, long size, bool done) {
    std::string s = attempt_opening(retry, path);
    s += "Info: Programming file size: " + std::to_string(size) + "\n";
    s += "Info: Start configuration process.\nPlease wait...done\n";
    s += "Info: Checking Status\n";
    s += done ? "Info: Configuration of device #1 successful...\n"
              : "Warning: Configuration of device #1 NOT successful!\n";
    return s;
}

std::string three_failed_attempts(const std::string& path, long size) {
    return attempt(0, path, size, false) + attempt(1, path, size, false) + attempt(2, path, size, false);
}

class JtagConfiguration : public JtagBoardTest {
protected:
    // Left as a failed configuration leaves it: asynchronous bit-bang on the
    // old handle, FPGA not configured.
    void expect_left_in_jtag_mode(FT_HANDLE handle) {
        EXPECT_EQ(port_state().mode, FT_BITMODE_ASYNC_BITBANG);
        EXPECT_EQ(port_state().direction, 0xFB);
        EXPECT_EQ(ctx().current_bridge_handle, static_cast<int32_t>(handle));
        EXPECT_EQ(setting("fpga_configured"), 0);
    }
    // Port D set up for the data path, the pulse on pin 7 its last bytes.
    void expect_data_path_port() {
        const kavrel_emu_ftdi_port p = port_state();
        EXPECT_TRUE(p.open);
        EXPECT_EQ(p.mode, FT_BITMODE_SYNC_BITBANG);
        EXPECT_EQ(p.direction, 0xFF);
        EXPECT_EQ(p.config.baud_rate, 8000000u);
        EXPECT_EQ(p.config.latency_ms, 2);
        EXPECT_HOST_SIDE_EQ(p.config.read_timeout_ms, 2000u);
        EXPECT_HOST_SIDE_EQ(p.config.write_timeout_ms, 1000u);
        EXPECT_HOST_SIDE_EQ(p.config.in_transfer_size, 65536u);
        EXPECT_HOST_SIDE_EQ(p.config.out_transfer_size, 65536u);
        const Bytes w = written();
        ASSERT_GE(w.size(), 2u);
        EXPECT_EQ(Bytes(w.end() - 2, w.end()), (Bytes{0x7F, 0xFF}));
    }

    test::TempDir dir;
};

TEST_F(JtagConfiguration, AGoodConfigurationReportsEveryStepAndLeavesThePortForTheDataPath) {
    const Bytes image = test::patterned_bytes(1000);
    const std::string path = dir.write("image.rbf", image);
    const FT_HANDLE old_handle = port_d();

    const auto r = load(path);
    EXPECT_EQ(r.status, KAVREL_FIRMWARE_LOADED);
    EXPECT_EQ(r.out, kChainChecked + attempt(0, path, 1000, true));
    EXPECT_EQ(r.err, "");

    EXPECT_EQ(received_image(), image);
    // The lead-in, the file's bits, and the one the clock that leaves SHIFT_DR takes.
    EXPECT_EQ(setting("jtag_program_bits"), kLeadInBits + 8 * 1000 + 1);
    EXPECT_EQ(setting("fpga_configured"), 1);
    expect_data_path_port();
    // The reopened port keeps the handle the listing gave it.
    EXPECT_EQ(ctx().current_bridge_handle, static_cast<int32_t>(old_handle));
    EXPECT_EQ(ctx().boards[0].ftdi_handle[test::kPortD], old_handle);
}

TEST_F(JtagConfiguration, ASecondConfigurationStartsFromTheDataPathMode) {
    ASSERT_EQ(load(dir.write("first.rbf", test::patterned_bytes(300))).status, KAVREL_FIRMWARE_LOADED);
    Bytes second = test::patterned_bytes(777);
    for (auto& b : second) b = static_cast<uint8_t>(~b);
    const std::string path = dir.write("second.rbf", second);

    const auto r = load(path);
    EXPECT_EQ(r.status, KAVREL_FIRMWARE_LOADED);
    EXPECT_EQ(r.out, kChainChecked + attempt(0, path, 777, true));
    EXPECT_EQ(received_image(), second);
    expect_data_path_port();
}

struct ChainFault {
    const char* name;
    const char* setting;
    int64_t value;
    std::string out;
    std::string err;
};

TEST_F(JtagConfiguration, ABrokenChainIsReportedAnd110Returned) {
    const std::string checked = "Info: family: ARRIA V(23)\ndev count 1";
    const ChainFault cases[] = {
        // The 9-bit bypass scan answers 0x154: one bit more than the chain list has.
        {"extra bypass bit", "jtag_extra_bypass", 1, checked,
         "Error: JTAG chain broken or #device in chain unmatch!\n"},
        {"other version nibble", "jtag_idcode", 0x129310DD, checked + "Info: Detected 1 device(s) in chain...\n",
         "Error: Expected 0x29310DD but detected 0x129310DD!\n"},
        {"other IDCODE low bit", "jtag_idcode", 0x029310DC, checked + "Info: Detected 1 device(s) in chain...\n",
         "Error: Expected 0x29310DD but detected 0x29310DC!\n"},
    };
    const std::string path = dir.write("image.rbf", test::patterned_bytes(16));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        set(c.setting, c.value);
        const FT_HANDLE handle = port_d();
        const auto r = load(path);
        EXPECT_EQ(r.status, KAVREL_JTAG_CHAIN_MISMATCH);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(setting("jtag_program_bits"), 0);
        expect_left_in_jtag_mode(handle);
    }
}

TEST_F(JtagConfiguration, AStatusBitThatStaysZeroGivesThreeAttemptsAnd113) {
    const Bytes image = test::patterned_bytes(64);
    const std::string path = dir.write("image.rbf", image);
    set("jtag_config_fail", 1);
    const FT_HANDLE handle = port_d();

    const auto r = load(path);
    EXPECT_EQ(r.status, KAVREL_JTAG_CONFIG_FAILED);
    EXPECT_EQ(r.out, kChainChecked + three_failed_attempts(path, 64));
    EXPECT_EQ(r.err, "");
    // Every attempt sent the whole image again.
    EXPECT_EQ(received_image(), image);
    expect_left_in_jtag_mode(handle);
}

TEST_F(JtagConfiguration, AnEmptyFileSendsOnlyTheLeadInAndNeverConfigures) {
    const std::string path = dir.write("empty.rbf", {});
    const auto r = load(path);
    EXPECT_EQ(r.status, KAVREL_JTAG_CONFIG_FAILED);
    EXPECT_EQ(r.out, kChainChecked + three_failed_attempts(path, 0));
    EXPECT_EQ(setting("jtag_program_bits"), kLeadInBits + 1);
    EXPECT_EQ(setting("jtag_image_bytes"), 0);
    expect_left_in_jtag_mode(port_d());
}

// A missing file, a folder (which opens, but reads no byte) and a pipe (no
// end to seek to) are no programming file: 111 before any image bit.
TEST_F(JtagConfiguration, AFileThatCannotBeReadIsReportedAnd111Returned) {
    const std::string pipe = (dir.path() / "pipe").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int writer = open(pipe.c_str(), O_RDWR);  // so that opening it for reading does not wait
    ASSERT_GE(writer, 0);
    for (const std::string& path : {(dir.path() / "missing.rbf").string(), dir.path().string(), pipe}) {
        const auto r = load(path);
        EXPECT_EQ(r.status, KAVREL_JTAG_FILE_ERROR) << path;
        EXPECT_EQ(r.out, kChainChecked + "Info: Configuration setup device #1\n") << path;
        EXPECT_EQ(r.err, "Error: Could not open programming file #1: \"" + path + "\"\n") << path;
        EXPECT_EQ(setting("jtag_program_bits"), 0) << path;
        expect_left_in_jtag_mode(port_d());
    }
    close(writer);
}

TEST_F(JtagConfiguration, APortThatCannotBeReopenedIsNotASuccess) {
    const std::string path = dir.write("image.rbf", test::patterned_bytes(100));
    ASSERT_EQ(FT_SetBitMode(port_d(), 0, FT_BITMODE_RESET), FT_OK);  // open now
    ASSERT_EQ(kavrel_emu_fault(board, "ftdi_open", 0, 1), 0);        // the next opening fails

    const auto r = load(path);
    EXPECT_EQ(r.status, FT_DEVICE_NOT_OPENED);
    EXPECT_EQ(r.out, kChainChecked + attempt(0, path, 100, true));
    EXPECT_EQ(setting("fpga_configured"), 1);
    EXPECT_FALSE(port_state().open);
    const Bytes w = written();
    EXPECT_NE(Bytes(w.end() - 2, w.end()), (Bytes{0x7F, 0xFF}));
    // The port stays the current bridge: a plain retry works.
    EXPECT_EQ(load(path).status, KAVREL_FIRMWARE_LOADED);
    EXPECT_TRUE(port_state().open);
    EXPECT_EQ(port_state().mode, FT_BITMODE_SYNC_BITBANG);
}

struct SetupFault {
    const char* name;
    uint32_t after;  // set-up calls that pass first
    int32_t status;
    std::string out_tail;
    bool pulse;
};

TEST_F(JtagConfiguration, SetUpCallsThatFailAroundTheReopen) {
    const std::string path = dir.write("image.rbf", test::patterned_bytes(40));
    const std::string ok = kChainChecked + attempt(0, path, 40, true);
    // Set-up calls before the reopen: the switch to bit-bang, then the two
    // mode resets; the reopened port's baud rate is its tenth.
    const SetupFault cases[] = {
        {"mode reset after configuration", 1, KAVREL_FIRMWARE_LOADED, "Error: Bit Bang Mode Reset!", true},
        {"reset of the reopened port", 3, FT_IO_ERROR, "", false},
        {"baud rate of the reopened port", 3 + 9, FT_IO_ERROR, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const FT_HANDLE handle = port_d();
        ASSERT_EQ(kavrel_emu_fault(board, "ftdi_config", c.after, 1), 0);
        const auto r = load(path);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, ok + c.out_tail);
        EXPECT_EQ(setting("fpga_configured"), 1);
        EXPECT_EQ(ctx().current_bridge_handle, static_cast<int32_t>(handle));
        const Bytes w = written();
        EXPECT_EQ(Bytes(w.end() - 2, w.end()) == (Bytes{0x7F, 0xFF}), c.pulse);
    }
}

TEST_F(JtagConfiguration, ANullPathOrNoSelectedBoardTouchesNothing) {
    const auto r = test::printed([] { return KAVREL72BrdCtrl_Load_Firmware(nullptr); });
    EXPECT_EQ(r.status, KAVREL_BEYOND_LIMITS);
    ctx().current_bridge_handle = ctx().current_bridge_index = -1;
    const auto none = load(dir.write("image.rbf", test::patterned_bytes(8)));
    EXPECT_EQ(none.status, KAVREL_NO_BOARD);
    for (const test::Printed& p : {r, none}) {
        EXPECT_EQ(p.out, "");
        EXPECT_EQ(p.err, "");
    }
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(port_state().mode, FT_BITMODE_RESET);
}

// Port D of a revision-D board has no chain behind it: TDO reads high. The
// capture check reads nine of the ten bits (the last is the one the exit
// clocks in).
class JtagWithoutChain : public JtagBoardTest {
protected:
    int32_t revision() const override { return 1; }
};

TEST_F(JtagWithoutChain, ThePortWithNothingBehindFailsTheCaptureCheck) {
    test::TempDir dir;
    const auto r = load(dir.write("image.rbf", test::patterned_bytes(8)));
    EXPECT_EQ(r.status, KAVREL_JTAG_CHAIN_MISMATCH);
    EXPECT_EQ(r.out, "Info: family: ARRIA V(23)\ndev count 1");
    EXPECT_EQ(r.err, "Error: JTAG chain broken!\nError: Bits unloaded: 0x1FF\n");
}

}  // namespace
