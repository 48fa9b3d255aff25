// The fault sweep over the main flows of the revision-D board library,
// reached only through its C exports.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "kavrel/brdctl.h"
#include "kavrel/emu.h"
#include "sweep/flow_steps.h"
#include "sweep/revision_d_steps.h"

namespace {

using namespace kavrel::sweep;
namespace fs = std::filesystem;

// One readback's counters, kept from call to call; more starts at 1 so that the first call is
// made, and the library's value then decides whether another follows.
struct Cycle {
    int32_t kept = 0, legacy = 0, zero = 0, more = 1;
    uint32_t total = 0;
};

// Every cycle of a readback to memory; the buffer of each cycle is part of
// the outcome.
Outcome capture_to_memory(int board, const std::string& capture_path) {
    Outcome o;
    Fingerprint f;
    if ((o.status = start_capture()) != 0) return o;
    std::vector<uint16_t> buffer(static_cast<size_t>(kChannels) * kStride);
    for (Cycle c; c.more == 1;) {
        // Cleared each time so that a cycle which fills less of the buffer shows zeros, not words
        // left by the cycle before.
        std::fill(buffer.begin(), buffer.end(), uint16_t{0});
        o.status = KAVREL72BrdCtrl_Read_DDR_to_Memory(
            capture_path.c_str(), nullptr, nullptr, nullptr, console::kReadbackPattern.data(),
            static_cast<int32_t>(console::kReadbackPattern.size()), console::kPostOps.data(),
            console::kPostOperands.data(), static_cast<int32_t>(console::kPostOps.size()), 1000, &c.kept, &c.total,
            &c.legacy, &c.zero, &c.more, 0, buffer.data(), kStride);
        if (o.status != 0) return o;
        // The counts go in beside the samples, so a run with the right data but a wrong kept or
        // total still differs from the clean run.
        f.add(buffer.data(), buffer.size() * 2).add_number(c.kept).add_number(c.total);
    }
    o.result = f.add(capture_settings(board)).take();
    return o;
}

// Reads the capture back through the file export. The outcome is built from the counts, the
// channel files on disk and the arming settings; the preview is passed to the call but is not part
// of it.
Outcome capture_to_files(int board, const fs::path& folder) {
    Outcome o;
    if ((o.status = start_capture()) != 0) return o;
    const std::string path = (folder / "ADC Temp.bin").string();
    std::vector<int32_t> preview(static_cast<size_t>(kChannels) * kStride);
    Fingerprint f;
    for (Cycle c; c.more == 1;) {
        o.status = KAVREL72BrdCtrl_Read_DDR_to_File(
            path.c_str(), nullptr, nullptr, preview.data(), console::kReadbackPattern.data(),
            static_cast<int32_t>(console::kReadbackPattern.size()), console::kPostOps.data(),
            console::kPostOperands.data(), static_cast<int32_t>(console::kPostOps.size()), 1000, &c.kept, &c.total,
            &c.legacy, &c.zero, &c.more);
        if (o.status != 0) return o;
        f.add_number(c.kept).add_number(c.total);
    }
    for (const auto& file : channel_files(folder)) f.add_file(file);
    o.result = f.add(capture_settings(board)).take();
    return o;
}

// A capture to files, with the files of an earlier capture in place.
Flow file_capture(const std::string& name, int64_t firmware_type) {
    const fs::path folder = work_folder(name);
    fs::create_directories(folder / "Quorvex Data");
    Flow flow;
    flow.name = name;
    flow.protected_files = channel_files(folder);
    // Called for every fresh board, so each faulted run starts with the earlier captures in place
    // again. The lambda owns its copies because it outlives this function, and protected_files
    // must be filled before they are taken.
    flow.prepare = [folder, firmware_type, files = flow.protected_files](int board) {
        kavrel_emu_set(board, "firmware_type", firmware_type);
        // The path inside the text gives each channel file its own content, so files exchanged
        // between channels would be noticed.
        for (const auto& file : files) write_file(file, "an earlier capture of " + file);
    };
    flow.set_up = [](int) { return adc_session(); };
    flow.run = [folder](int board) { return capture_to_files(board, folder); };
    return flow;
}

// ---- DAC uploads -----------------------------------------------------------

std::string pattern_bytes() {
    std::string bytes(2 * kPatternSamples, '\0');
    // i * 7 alone repeats every 256 bytes; i / 251 shifts it slowly so that chunks differ. The
    // first chunk of 65536 samples starts with 0, the next at byte 131072 with 131072 / 251 = 522,
    // which is 10 as a byte. A chunk written at the wrong place therefore changes what is read
    // back.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

// What the board plays afterwards: the pattern in DDR and the playback.
std::string played(int board) {
    // The 16384 words past the pattern are read too, so a write just beyond its end changes the
    // outcome.
    std::vector<uint16_t> words(kPatternSamples + 16384);
    kavrel_emu_ddr_read(board, 0, words.data(), words.size());
    Fingerprint f;
    f.add(words.data(), words.size() * 2);
    for (const char* name : {"playback_state", "playback_length", "ddr_write_position"}) {
        int64_t v = -1;
        kavrel_emu_get(board, name, &v);
        f.add_number(v);
    }
    return f.take();
}

Flow file_upload(const std::string& name, int64_t firmware_type) {
    const fs::path file = work_folder(name) / "pattern.bin";
    Flow flow;
    flow.name = name;
    flow.prepare = [file, firmware_type](int board) {
        kavrel_emu_set(board, "firmware_type", firmware_type);
        // Written only when absent: prepare runs for every fresh board, and the same bytes serve
        // them all.
        if (!fs::exists(file)) write_file(file, pattern_bytes());
    };
    flow.set_up = [](int) { return dac_session(); };
    flow.run = [file](int board) {
        Outcome o;
        if ((o.status = configure_dac()) != 0) return o;
        if ((o.status = KAVREL72BrdCtrl_Start_DDR_to_DAC(kPatternSamples, 0)) != 0) return o;
        // Repeats the call until done is 1 or a status is not 0. The limit is checked after the
        // call, so the 102nd, with calls at 101, gives status -1: an upload that never finishes
        // becomes a failed run, not an endless loop.
        for (int32_t done = 0, calls = 0; done != 1 && o.status == 0; ++calls) {
            o.status = KAVREL72BrdCtrl_Write_DDR_from_File(file.c_str(), 0, 0, &done);
            if (calls > 100) o.status = -1;
        }
        if (o.status == 0) o.result = played(board);
        return o;
    };
    return flow;
}

Flow array_upload() {
    Flow flow;
    flow.name = "dac_array";
    flow.set_up = [](int) { return dac_session(); };
    flow.run = [](int board) {
        static const std::string pattern = pattern_bytes();
        const auto* data = reinterpret_cast<const uint8_t*>(pattern.data());
        Outcome o;
        if ((o.status = configure_dac()) != 0) return o;
        if ((o.status = KAVREL72BrdCtrl_Start_DDR_to_DAC(kPatternSamples, 0)) != 0) return o;
        // position is declared outside the loop because each call gets it by pointer and must see
        // what the last one left there.
        int32_t done = 0, position = 0;
        for (int calls = 0; done != 1 && o.status == 0; ++calls) {
            o.status = KAVREL72BrdCtrl_Write_DDR_from_Array(data, 0, 10000, &position, kPatternSamples, &done);
            if (calls > 100) o.status = -1;
        }
        if (o.status == 0) o.result = played(board);
        return o;
    };
    return flow;
}

// ---- PLL, eye scan, SPI bridge ---------------------------------------------

std::string mif_and_counter(int board) {
    // The first call, with no buffer, gives the size; the second fills the vector.
    std::vector<uint8_t> mif(kavrel_emu_mif_memory(board, nullptr, 0));
    kavrel_emu_mif_memory(board, mif.data(), mif.size());
    int64_t counter = -1;
    kavrel_emu_get(board, "pll_counter", &counter);
    return Fingerprint().add(mif.data(), mif.size()).add_number(counter).take();
}

// The eye monitor's registers of every logical channel, as the scan left them.
std::string eye_monitor_state(int board) {
    Fingerprint f;
    for (uint32_t channel = 0; channel < 32; ++channel)
        for (uint32_t offset = 0; offset < 8; ++offset) {
            uint32_t v = 0;
            const int known = kavrel_emu_reconfig_value(board, KAVREL_EMU_RECONFIG_EYE_MONITOR, channel, offset, &v);
            // -1 marks a register the emulator gives no value for. The value is widened from 32
            // unsigned bits, so even 0xFFFFFFFF is added as 4294967295 and cannot be taken for the
            // mark.
            f.add_number(known == 0 ? int64_t{v} : -1);
        }
    return f.take();
}

Flow ber_eye_scan() {
    const fs::path folder = work_folder("ber_eye");
    Flow flow;
    flow.name = "ber_eye";
    flow.report_files = {(folder / "berdata.txt").string(), (folder / "EyeQ Plot.txt").string()};
    flow.prepare = [files = flow.report_files](int) {
        for (const auto& file : files) write_file(file, "an earlier scan");
    };
    flow.set_up = [](int) { return connect_board() == 0; };
    flow.run = [folder, files = flow.report_files](int board) {
        Outcome o;
        for (int32_t step = 1; step <= 5; ++step) {
            o.status = KAVREL72BrdCtrl_BERB_EyeQ(5, 1.0, folder.c_str(), step);
            // These two steps answer 1 when finished, which becomes 0, the status the sweep takes
            // as success. Other values pass through and end the run; in steps 1, 3 and 5 a 1 is
            // itself a failure.
            if (step == 2 || step == 4) {
                if (o.status == 1) o.status = 0;  // the engine's finished bit
                else if (o.status == 0) o.status = -2;  // never finished: the flow did not work
            }
            if (o.status != 0) return o;
        }
        Fingerprint f;
        for (const auto& file : files) f.add_file(file);
        f.add(eye_monitor_state(board));
        o.result = f.take();
        return o;
    };
    return flow;
}

// There is no set_up: the two calls name the device themselves, so everything they do is open to
// faults.
Flow spi_bridge() {
    Flow flow;
    flow.name = "spi_bridge";
    flow.run = [](int board) {
        std::vector<uint8_t> data(64), back(64);
        // The bytes run from 0xA0 to 0xDF, all different and none zero, so a lost or shifted byte
        // shows.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0xA0 + i);
        Outcome o;
        o.status = KAVREL72BrdCtrl_Altera_Write_Bytes("KAVREL72 A", 0xFB, 3000000, 0x1000, data.data(), 64, 0);
        if (o.status != 0) return o;
        o.status = KAVREL72BrdCtrl_Altera_Read_Bytes("KAVREL72 A", 0xFB, 3000000, 0x1000, back.data(), 64, 0);
        if (o.status != 0) return o;
        // The emulated memory is read directly as well, so the outcome covers what the write left
        // there and not just what the library read back.
        std::vector<uint8_t> bus(64);
        kavrel_emu_avalon_read(board, 0x1000, bus.data(), bus.size());
        o.result = Fingerprint().add(back.data(), back.size()).add(bus.data(), bus.size()).take();
        return o;
    };
    return flow;
}

// Connecting is itself the swept part, so there is no set_up, and the string passed to
// connect_board is the outcome.
TEST(FaultSweep, Connect) {
    Flow flow;
    flow.name = "connect";
    flow.run = [](int) {
        Outcome o;
        std::string found;
        o.status = connect_board(&found);
        o.result = found;
        return o;
    };
    expect_sound(flow);
}

TEST(FaultSweep, CaptureToMemory) {
    const fs::path folder = work_folder("capture_memory");
    Flow flow;
    flow.name = "capture_memory";
    flow.set_up = [](int) { return adc_session(); };
    flow.run = [path = (folder / "ADC Temp.bin").string()](int board) { return capture_to_memory(board, path); };
    expect_sound(flow);
}

TEST(FaultSweep, CaptureToFiles) { expect_sound(file_capture("capture_files", 0)); }
TEST(FaultSweep, CaptureToFilesThroughTheWindow) { expect_sound(file_capture("capture_files_window", 2)); }
TEST(FaultSweep, DacUploadFromFile) { expect_sound(file_upload("dac_file", 0)); }
TEST(FaultSweep, DacUploadFromFileThroughTheWindow) { expect_sound(file_upload("dac_file_window", 3)); }
TEST(FaultSweep, DacUploadFromArray) { expect_sound(array_upload()); }

// The ADC session is opened in set_up, so just the PLL call is swept. That call hands back a
// status alone, so the outcome is taken from what the board holds afterwards.
TEST(FaultSweep, Pll) {
    Flow flow;
    flow.name = "pll";
    flow.set_up = [](int) { return adc_session(); };
    flow.run = [](int board) {
        Outcome o;
        o.status = KAVREL72BrdCtrl_Configure_PLL(console::kPllMode, console::kPllWords.data(),
                                                 static_cast<int32_t>(console::kPllWords.size()), console::kPllCounter);
        if (o.status == 0) o.result = mif_and_counter(board);
        return o;
    };
    expect_sound(flow);
}

TEST(FaultSweep, BerEyeScan) { expect_sound(ber_eye_scan()); }
TEST(FaultSweep, SpiBridge) { expect_sound(spi_bridge()); }

}  // namespace
