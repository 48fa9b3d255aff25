/*
 * Drives the board through one fixed sequence of library calls and turns the outcome into a
 * process exit status. run_capture sets up the session, then for each iteration starts the
 * capture, fires the trigger, polls with wait_for_trigger, and loops over read_cycle and
 * write_files until the library reports no more cycles. One sample buffer is shared by these
 * loops, and a fresh Readback carries the library's answers within an iteration. The first bad
 * status leaves through end_with_error, and a file that cannot be written leaves through
 * end_with_file_error.
 */
#include "capconsole/capture_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "capconsole/builtin_settings.h"
#include "capconsole/channel_files.h"
#include "capconsole/key_press.h"
#include "capconsole/options.h"
#include "kavrel/brdctl.h"

namespace kavrel::capconsole {

namespace {

constexpr int32_t kTriggerOccurred = 8;  // busy state once the trigger was seen
constexpr int32_t kNoTrigger = 100;      // the console's own code for the trigger time-out
constexpr int32_t kIgnoredConfigWord = 132;

// The processor clock in milliseconds (monotonic).
double processor_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
// Turns milliseconds into seconds: a start of 2000 and a clock of 3500 give 1.5.
double seconds_since(double start_ms) { return (processor_ms() - start_ms) / 1000.0; }

// The library status is only printed; the exit status is kExitRunFailed for every value. The
// prompt has no line end, so it is flushed here even when no key is awaited.
int end_with_error(int32_t status, bool wait_for_key) {
    std::printf("\nError Occured = %d\nPress Any Key to exit...", status);
    std::fflush(stdout);
    if (wait_for_key) await_key_press();
    return kExitRunFailed;
}

// Where the files are, for a person who ran the console from elsewhere.
void name_data_folder(const std::string& data_folder) {
    // With an error code, canonical reports a failure instead of throwing, and the folder is then
    // named as it was given.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::canonical(data_folder.empty() ? "." : data_folder, ec);
    std::fprintf(stderr, "\ncapconsole: capture files are in %s\n", ec ? data_folder.c_str() : folder.c_str());
}

// Flushing first keeps the progress lines ahead of the message when both streams go to the same
// place. This path asks for no key.
int end_with_file_error(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "capconsole: %s\n", message.c_str());
    return kExitRunFailed;
}

// Waits on the calendar clock, in whole seconds, for the busy state to say
// the trigger occurred; polls without pause.
int32_t wait_for_trigger(int32_t& busy_state) {
    // Cleared so that an old value of 8 cannot end the wait before the first poll.
    busy_state = 0;
    // Whole seconds make the limit up to a second short: a wait that starts at 10.9 counts from
    // 10, so a limit of 5 ends when the clock shows 15, after 4.1 seconds.
    const std::time_t start = std::time(nullptr);
    std::time_t now = start;
    while (now - start < kTriggerWaitSeconds && busy_state != kTriggerOccurred) {
        if (const int32_t s = KAVREL72BrdCtrl_Check_ADC_Busy(&busy_state); s != KAVREL_OK) return s;
        now = std::time(nullptr);
    }
    // A time-out also returns KAVREL_OK; the caller tells it apart by busy_state, which then is
    // not kTriggerOccurred.
    return KAVREL_OK;
}

// What one iteration's readback keeps between calls. more_cycles starts at 1 so that the loop in
// run_capture makes its first call; after that the library's answer decides.
struct Readback {
    std::string capture_path;
    int32_t kept_samples = 0;
    uint32_t delivered_total = 0;
    int32_t legacy_state = 0;
    int32_t open_failure = 0;
    int32_t more_cycles = 1;
};

// The buffer's size is not among the arguments, only the stride, so the caller must supply room
// for all channels.
int32_t read_cycle(Readback& r, std::vector<uint16_t>& buffer) {
    return KAVREL72BrdCtrl_Read_DDR_to_Memory(
        r.capture_path.c_str(), nullptr, nullptr, nullptr, kReadbackPattern.data(),
        static_cast<int32_t>(kReadbackPattern.size()), kPostOps.data(), kPostOperands.data(),
        static_cast<int32_t>(kPostOps.size()), kReadbackTimeoutMs, &r.kept_samples, &r.delivered_total,
        &r.legacy_state, &r.open_failure, &r.more_cycles, kFileMode, buffer.data(), kChannelStride);
}

bool write_files(const std::string& folder, int iteration, const std::vector<uint16_t>& buffer,
                 std::string& error) {
    for (int channel = 0; channel < kChannels; ++channel) {
        // Channels lie one after another: with a stride of 65536, channel 2 starts at sample
        // 131072. The buffer must therefore hold at least kChannels times kChannelStride samples.
        const uint16_t* samples = buffer.data() + static_cast<size_t>(channel) * kChannelStride;
        if (!write_channel_file(capture_file_name(folder, iteration, channel), samples, kChannelStride, error))
            return false;
    }
    return true;
}

}  // namespace

int run_capture(const std::string& data_folder, bool wait_for_key) {
    std::printf("\nConnect to EVM\n");
    // Both are printed even when the connection fails, so they need a value beforehand.
    int32_t index = 0;
    int32_t fx3_devices = 0;
    int32_t status = KAVREL72BrdCtrl_InitKAVREL72_EVM(kBoardSerial, &index, &fx3_devices);
    std::printf("\nStatus = %d, Index = %d, Num_EVM = %d", status, index, fx3_devices);
    if (status != KAVREL_OK) return end_with_error(status, wait_for_key);

    std::printf("\nInitialize ADC\n");
    // The library tokenises the lists in place.
    char names[sizeof kParameterNames];
    char values[sizeof kParameterValues];
    // The sizes come from sizeof, so the two constants must remain arrays; for a pointer, sizeof
    // would give the pointer's own size and cut the lists short.
    std::copy_n(kParameterNames, sizeof names, names);
    std::copy_n(kParameterValues, sizeof values, values);
    if ((status = KAVREL72BrdCtrl_Initialize_ADC_Session(names, values)) != KAVREL_OK)
        return end_with_error(status, wait_for_key);

    std::printf("\nConfigure PLL\n");
    status = KAVREL72BrdCtrl_Configure_PLL(kPllMode, kPllWords.data(), static_cast<int32_t>(kPllWords.size()),
                                           kPllCounter);
    if (status != KAVREL_OK) return end_with_error(status, wait_for_key);

    std::printf("\nConfig ADC\n");
    if ((status = KAVREL72BrdCtrl_Configure_KAVREL72_ADC_Session(&kSamplingRate)) != KAVREL_OK)
        return end_with_error(status, wait_for_key);

    // Started after the board is set up, so neither total includes connecting or configuring.
    const double overall_start = processor_ms();
    double time_without_copy = 0;
    {
        // Allocated after overall_start and freed at the end of this block, before time_with_copy
        // is taken, so that total includes both. The iterations reuse the same memory.
        std::vector<uint16_t> buffer(kSamplesPerCapture, 0);
        for (int iteration = 0; iteration < kIterations; ++iteration) {
            std::printf("\n\n");
            std::printf("Iteration:");
            std::printf("%d", iteration);

            const double iteration_start = processor_ms();
            std::printf("\nStart ADC to DDR\n");
            status = KAVREL72BrdCtrl_Start_ADC_to_DDR(kSamplesPerCapture, nullptr, kTriggerMode, kTriggerFlags);
            if (status != KAVREL_OK) return end_with_error(status, wait_for_key);

            // The trigger is sent only once the capture has been started; in another trigger mode
            // this step is skipped and the wait below depends on the trigger input.
            if (kTriggerMode == kSoftwareTriggerMode) {
                std::printf("\nSoftware Trigger Generation\n");
                const int32_t ignored = 0;
                if ((status = KAVREL72BrdCtrl_Write_Config2(kIgnoredConfigWord, &ignored)) != KAVREL_OK)
                    return end_with_error(status, wait_for_key);
            }

            std::printf("\nWaiting for Trigger...\n");
            // The wait prints nothing, so buffered progress lines would otherwise stay hidden
            // until it ends.
            std::fflush(stdout);
            int32_t busy_state = 0;
            if ((status = wait_for_trigger(busy_state)) != KAVREL_OK) return end_with_error(status, wait_for_key);
            if (busy_state != kTriggerOccurred) {
                std::printf("\nNo Trigger Occured, Please check the trigger input\n");
                return end_with_error(kNoTrigger, wait_for_key);
            }

            std::printf("\nTrigger Occured\n");
            std::printf("\nRead DDR to Memory\ncapture in progress...\n");
            // Covers the start call and the trigger wait; the loop adds only the reads. With 0.2
            // seconds up to here and two reads of 0.1, the iteration counts 0.4, however long the
            // files take to write.
            double iteration_time = seconds_since(iteration_start);
            Readback readback;
            readback.capture_path = capture_path(data_folder);
            while (readback.more_cycles == 1) {
                // Samples that a read leaves untouched reach the files as zero, not as data from
                // the previous read.
                std::fill(buffer.begin(), buffer.end(), uint16_t{0});
                const double read_start = processor_ms();
                status = read_cycle(readback, buffer);
                iteration_time += seconds_since(read_start);
                if (status != KAVREL_OK) return end_with_error(status, wait_for_key);
                if (std::string error; !write_files(data_folder, iteration, buffer, error))
                    return end_with_file_error(error);
            }
            time_without_copy += iteration_time;
        }
    }
    const double time_with_copy = seconds_since(overall_start);

    const float without_copy = static_cast<float>(time_without_copy);
    const float with_copy = static_cast<float>(time_with_copy);
    std::printf("\n\nTotal Capture Time without File Copy = %0.3f seconds", without_copy);
    std::printf("\nTotal Capture Time with File Copy = %0.3f seconds", with_copy);
    // The rate is the reciprocal of the total time: 0.5 seconds prints 2.000 Hz.
    std::printf("\n\nTotal Effective Frame Rate without File Copy = %0.3f Hz", 1 / without_copy);
    std::printf("\nTotal Effective Frame Rate with File Copy = %0.3f Hz\n", 1 / with_copy);

    std::printf("\nClose Connection\n");
    // A failed close makes the run fail even though the capture files are already written.
    if ((status = KAVREL72BrdCtrl_Close_Session()) != KAVREL_OK) return end_with_error(status, wait_for_key);

    std::printf("\nCapture Completed to 'Quorvex Data Folder'\nPress any key to exit...");
    std::fflush(stdout);
    name_data_folder(data_folder);
    if (wait_for_key) await_key_press();
    return kExitSuccess;
}

}  // namespace kavrel::capconsole
