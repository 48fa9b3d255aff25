// capconsole run as its own process: its lines, its files, its exit status.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "capconsole/builtin_settings.h"
#include "capconsole/virtual_board.h"
#include "kavrel/emu.h"
#include "kavrel/hostlink.h"
#include "support/program_run.h"
#include "support/temp_file.h"
#include "support/virtual_board.h"

namespace {

namespace fs = std::filesystem;
using kavrel::test::read_file;
using kavrel::test::TempDir;

using Outcome = kavrel::test::ProgramOutcome;

// The console is started as a child process and judged by what a user sees: standard output,
// standard error, exit status and the files left in a temporary folder. Successful runs are
// compared with kSuccessOutput once the timing figures are masked. For the samples, source_stream
// plugs a board with the console's own source into the emulator of the test process and reads the
// reference words there, so that the files can be checked against data the child did not supply.
Outcome run_console(const std::vector<std::string>& args, const fs::path& folder, bool terminal_input = false) {
    return kavrel::test::run_program(KAVREL_CAPCONSOLE, args, folder, terminal_input);
}

// Directory order is unspecified, so the names are sorted before they are compared. Whatever else
// lies in the folder is listed too, which makes a stray file fail the test.
std::vector<std::string> capture_files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The capture stream of a virtual board with the console's source, as a
// board delivers it over bulk IN from the start of a readout.
std::vector<uint16_t> source_stream(size_t words) {
    // Device and emulator state is shared by the whole process. Closing and unplugging first
    // leaves the new board as the one device, so that count - 1 is its index 0; doing the same at
    // the end keeps the board out of later tests.
    Close_FX3();
    kavrel_emu_unplug_all();
    const int board = kavrel_emu_plug("SRCBOARD", 1);
    EXPECT_EQ(kavrel_emu_set_source(board, kavrel::capconsole::virtual_source_description().c_str()), 0);
    int32_t count = 0;
    char serials[1024] = {}, ids[1024] = {};
    EXPECT_EQ(Get_Device_List(&count, serials, ids), 0);
    EXPECT_EQ(Initialize_FX3(count - 1), 0);
    const std::vector<uint16_t> stream = kavrel::test::host_bulk_words(words);
    Close_FX3();
    kavrel_emu_unplug_all();
    return stream;
}

// The whole of a good run's standard output in order, with T where with_figures_masked removes a
// measured time or rate.
const char kSuccessOutput[] =
    "\nConnect to EVM\n"
    "\nStatus = 0, Index = 0, Num_EVM = 1"
    "\nInitialize ADC\n"
    "\nConfigure PLL\n"
    "\nConfig ADC\n"
    "\n\nconfig_reg_count = 0"
    "\n\nIteration:0"
    "\nStart ADC to DDR\n"
    "\nSoftware Trigger Generation\n"
    "\nWaiting for Trigger...\n"
    "\nTrigger Occured\n"
    "\nRead DDR to Memory\ncapture in progress...\n"
    "\n\nTotal Capture Time without File Copy = T seconds"
    "\nTotal Capture Time with File Copy = T seconds"
    "\n\nTotal Effective Frame Rate without File Copy = T Hz"
    "\nTotal Effective Frame Rate with File Copy = T Hz\n"
    "\nClose Connection\n"
    "\nCapture Completed to 'Quorvex Data Folder'\nPress any key to exit...";

std::string with_figures_masked(const std::string& out) {
    // The pattern demands exactly three decimals, so "= 1.234 seconds" becomes "= T seconds" while
    // a figure printed in another format stays and fails the comparison.
    return std::regex_replace(out, std::regex("= [0-9]+\\.[0-9]{3} (seconds|Hz)"), "= T $1");
}

// Each channel's file is that channel's slots of the stream, in time order,
// with the console's XOR 0x8000 applied.
TEST(Console, VirtualRunWritesFourFilesOfTheSourceSamples) {
    const TempDir data;
    // The working folder differs from the data folder, which shows that --data-dir decides where
    // the files go.
    const Outcome o = run_console({"--virtual", "--data-dir", data.path().string()}, fs::temp_directory_path());
    EXPECT_EQ(o.exit_status, 0) << o.err;
    EXPECT_EQ(with_figures_masked(o.out), kSuccessOutput);
    // The console prints the resolved path, and the temporary folder may be reached through a
    // symbolic link, so the expected path is made canonical as well.
    EXPECT_EQ(o.err, "\ncapconsole: capture files are in " + fs::canonical(data.path()).string() + "\n");
    EXPECT_EQ(capture_files(data.path()), (std::vector<std::string>{"Capture0_Ch0.bin", "Capture0_Ch1.bin",
                                                                   "Capture0_Ch2.bin", "Capture0_Ch3.bin"}));

    constexpr size_t kSamples = 65536;
    const auto stream = source_stream(4 * kSamples);
    for (int channel = 0; channel < 4; ++channel) {
        const auto bytes = read_file((data.path() / ("Capture0_Ch" + std::to_string(channel) + ".bin")).string());
        // The loop below indexes up to 2 * kSamples, so a file of another size has to end the test
        // here.
        ASSERT_EQ(bytes.size(), 2 * kSamples) << channel;
        size_t mismatches = 0;
        std::vector<uint16_t> seen;
        for (size_t j = 0; j < kSamples; ++j) {
            uint16_t sample;
            std::memcpy(&sample, &bytes[2 * j], 2);  // host byte order
            // Eight words of the stream hold two consecutive samples of each of the four channels,
            // channel c at slots 2c and 2c + 1. Sample 3 of channel 1 is word 1 * 8 + 2 + 1 = 11,
            // and the last sample of channel 3 is word 262143, the end of the stream read.
            const uint16_t expected = stream[(j / 2) * 8 + 2 * static_cast<size_t>(channel) + j % 2] ^ 0x8000;
            // The counter advances on a mismatch alone. The first three are reported in full and
            // the others merely counted, so a shifted file does not flood the log.
            if (sample != expected && mismatches++ < 3)
                ADD_FAILURE() << "channel " << channel << " sample " << j << ": " << sample << " != " << expected;
            if (j < 64) seen.push_back(sample);
        }
        EXPECT_EQ(mismatches, 0u) << channel;
        // A tone, not a constant.
        EXPECT_NE(std::count(seen.begin(), seen.end(), seen[0]), static_cast<std::ptrdiff_t>(seen.size()));
    }
}

TEST(Console, WithoutDataDirTheFilesGoIntoTheCurrentFolder) {
    const TempDir here;
    // The child's working folder is the temporary one, so files written to the current folder can
    // be found and are removed with it.
    const Outcome o = run_console({"--virtual"}, here.path());
    EXPECT_EQ(o.exit_status, 0) << o.err;
    EXPECT_EQ(capture_files(here.path()).size(), 4u);
    // 65536 samples of two bytes.
    EXPECT_EQ(fs::file_size(here.path() / "Capture0_Ch3.bin"), 131072u);
}

// On a terminal the console waits for a key; --no-wait ends it all the same,
// with the folder named after the closing line.
TEST(Console, NoWaitEndsARunOnATerminalWithoutAKey) {
    const TempDir here;
    // The last argument gives the child a terminal as its input; without --no-wait it would stay
    // at the closing prompt.
    const Outcome o = run_console({"--virtual", "--no-wait"}, here.path(), true);
    EXPECT_EQ(o.exit_status, 0) << o.err;
    EXPECT_EQ(with_figures_masked(o.out), kSuccessOutput);
    EXPECT_EQ(o.err, "\ncapconsole: capture files are in " + fs::canonical(here.path()).string() + "\n");
    EXPECT_EQ(capture_files(here.path()).size(), 4u);
}

TEST(Console, BoardThatNeverTriggersEndsWithCode100AfterTheWait) {
    const TempDir data;
    const Outcome o = run_console(
        {"--virtual", "--virtual-set", "software_trigger_ignored=1", "--data-dir", data.path().string()},
        fs::temp_directory_path());
    const std::string tail =
        "\nWaiting for Trigger...\n"
        "\nNo Trigger Occured, Please check the trigger input\n"
        "\nError Occured = 100\nPress Any Key to exit...";
    // Were the output shorter than the tail, the subtraction below would wrap round and substr
    // would throw.
    ASSERT_GE(o.out.size(), tail.size());
    EXPECT_EQ(o.out.substr(o.out.size() - tail.size()), tail);
    EXPECT_NE(o.exit_status, 0);
    // Whole calendar seconds: at least four of the five have fully passed.
    EXPECT_GE(o.seconds, 4.0);
    EXPECT_TRUE(capture_files(data.path()).empty());
}

TEST(Console, NoFx3DeviceEndsRightAfterTheStatusLine) {
    const TempDir data;
    // Without --virtual no virtual board is plugged in, and the expected lines assume that no real
    // one is attached to the machine either.
    const Outcome o = run_console({"--data-dir", data.path().string()}, fs::temp_directory_path());
    EXPECT_EQ(o.out,
              "\nConnect to EVM\n"
              "\nStatus = 19, Index = 0, Num_EVM = 0"
              "\nError Occured = 19\nPress Any Key to exit...");
    EXPECT_NE(o.exit_status, 0);
    EXPECT_TRUE(capture_files(data.path()).empty());
}

TEST(Console, MissingDataFolderIsReportedBeforeTheRun) {
    const TempDir data;
    // Nothing creates this folder; the console has to name the path in its error.
    const std::string missing = (data.path() / "absent").string();
    const Outcome o = run_console({"--virtual", "--data-dir", missing}, fs::temp_directory_path());
    EXPECT_NE(o.exit_status, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find(missing), std::string::npos) << o.err;
}

// A file that cannot be created fails the run instead of being skipped.
TEST(Console, CaptureFileThatCannotBeCreatedFailsTheRun) {
    const TempDir data;
    // A folder already bearing the third file's name cannot be opened for writing, whatever rights
    // the user of the test has.
    fs::create_directory(data.path() / "Capture0_Ch2.bin");
    const Outcome o = run_console({"--virtual", "--data-dir", data.path().string()}, fs::temp_directory_path());
    EXPECT_EQ(o.exit_status, 1);
    EXPECT_NE(o.err.find("Capture0_Ch2.bin"), std::string::npos) << o.err;
    // The error ends the run before the console reaches its normal closing steps.
    EXPECT_EQ(o.out.find("Close Connection"), std::string::npos);
}

TEST(Console, CommandLineAnswers) {
    // A command line that cannot be used ends with status 2, which sets it apart from the 1 of a
    // run that failed on a file. An unknown setting name belongs to the first kind although its
    // form is correct.
    const struct {
        std::vector<std::string> args;
        int exit_status;
        const char* out_starts;
        const char* err_has;
    } cases[] = {
        {{"--help"}, 0, "usage: capconsole", ""},
        {{"--version"}, 0, "capconsole " KAVREL_VERSION "\n", ""},
        {{"--unknown"}, 2, "", "usage: capconsole"},
        {{"--virtual", "--virtual-set", "no_such_setting=1"}, 2, "", "no_such_setting"},
    };
    for (const auto& c : cases) {
        const Outcome o = run_console(c.args, fs::temp_directory_path());
        EXPECT_EQ(o.exit_status, c.exit_status) << c.args[0];
        EXPECT_TRUE(o.out.starts_with(c.out_starts)) << c.args[0] << ": " << o.out;
        EXPECT_NE(o.err.find(c.err_has), std::string::npos) << c.args[0] << ": " << o.err;
    }
}

}  // namespace
