// The fault sweep over the main flows of the earlier board's library,
// reached only through its C exports and the FTDI layer, as a host does.
#include <filesystem>
#include <string>
#include <vector>

#include "capconsole/builtin_settings.h"
#include "kavrel/brdctl.h"
#include "kavrel/emu.h"
#include "kavrel/ftdi_d2xx.h"
#include "sweep/flow_steps.h"

namespace {

using namespace kavrel::sweep;
namespace console = kavrel::capconsole;
namespace fs = std::filesystem;

// Port A in synchronous bit-bang, as the host leaves it for the SPI bridge.
bool connect_with_port_a() {
    if (connect_board() != 0) return false;
    FT_HANDLE port_a = 0;
    // The mask 0xFB makes every pin an output except bit 2, the data line from the board. The
    // handle is not closed here, so the port stays open in this mode for the call under test.
    return FT_OpenEx("EARLY001A", FT_OPEN_BY_SERIAL_NUMBER, &port_a) == FT_OK &&
           FT_SetBitMode(port_a, 0xFB, FT_BITMODE_SYNC_BITBANG) == FT_OK;
}

// Calls the export twice: with no buffer to learn the size, then to fill one of that size. The
// board must not change in between.
std::string copied(size_t (*copy)(int32_t, uint8_t*, size_t), int board) {
    std::vector<uint8_t> bytes(copy(board, nullptr, 0));
    copy(board, bytes.data(), bytes.size());
    return std::string(bytes.begin(), bytes.end());
}

TEST(FaultSweep, Connect) {
    Flow flow;
    flow.name = "early_connect";
    flow.revision = 0;
    flow.run = [](int) {
        Outcome o;
        std::string found;
        // The connection is itself the flow, so there is no set_up; found is filled only when all
        // of its steps succeed.
        o.status = connect_board(&found);
        o.result = found;
        return o;
    };
    expect_sound(flow);
}

TEST(FaultSweep, ClockConfiguration) {
    Flow flow;
    flow.name = "early_pll";
    flow.revision = 0;
    flow.set_up = [](int) { return connect_with_port_a(); };
    flow.run = [](int board) {
        Outcome o;
        o.status = KAVREL72BrdCtrl_Configure_PLL(console::kPllMode, console::kPllWords.data(),
                                                 static_cast<int32_t>(console::kPllWords.size()), 1);
        if (o.status == 0) o.result = copied(kavrel_emu_clock_table, board);
        return o;
    };
    expect_sound(flow);
}

TEST(FaultSweep, BerEyeScan) {
    const fs::path folder = work_folder("early_ber");
    Flow flow;
    flow.name = "early_ber";
    flow.revision = 0;
    flow.report_files = {(folder / "berdata.txt").string(), (folder / "EyeQ Plot.txt").string()};
    // Both reports start with older text, so a scan that returns 0 without rewriting one would
    // fingerprint that text. The capture copies the list, so report_files must be assigned first.
    flow.prepare = [files = flow.report_files](int) {
        for (const auto& file : files) write_file(file, "an earlier scan");
    };
    flow.set_up = [](int) { return connect_with_port_a(); };
    // Steps 2 and 4 only wait on this board; the sweep leaves them out.
    flow.run = [folder, files = flow.report_files](int) {
        Outcome o;
        for (const int32_t step : {1, 3, 5})
            if ((o.status = KAVREL72BrdCtrl_BERB_EyeQ(0, 0, folder.c_str(), step)) != 0) return o;
        Fingerprint f;
        for (const auto& file : files) f.add_file(file);
        o.result = f.take();
        return o;
    };
    expect_sound(flow);
}

TEST(FaultSweep, JtagConfiguration) {
    const fs::path image = work_folder("early_jtag") / "image.rbf";
    std::string bytes(1000, '\0');
    // As 13 is odd, any 256 consecutive bytes are all different: 5, 18, 31 and so on, with byte 20
    // wrapping to 9. A dropped byte therefore changes what follows it.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 + 5);
    write_file(image, bytes);
    Flow flow;
    flow.name = "early_jtag";
    flow.revision = 0;
    // Loading reports success with this status, whereas the other flows here keep the default.
    flow.success = KAVREL_FIRMWARE_LOADED;
    flow.set_up = [](int) { return connect_board() == 0; };
    flow.run = [image](int board) {
        Outcome o;
        o.status = KAVREL72BrdCtrl_Load_Firmware(image.c_str());
        int64_t configured = -1;
        kavrel_emu_get(board, "fpga_configured", &configured);
        kavrel_emu_ftdi_port d{};
        kavrel_emu_ftdi_port_state(board, 3, &d);
        // Gathered whatever the status, unlike the clock flow. Besides the image it covers the
        // configured flag and the mode and baud rate of port 3, so a load that leaves the port set
        // differently gives another result.
        o.result = Fingerprint()
                       .add(copied(kavrel_emu_jtag_image, board))
                       .add_number(configured)
                       .add_number(d.mode)
                       .add_number(d.config.baud_rate)
                       .take();
        return o;
    };
    expect_sound(flow);
}

}  // namespace
