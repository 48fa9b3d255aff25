// How the host drives the link, seen on the usbfs face of the virtual board
// (libusb-1.0 under umockdev-wrapper with KAVREL_EMU_USBFS=1): bytes per bulk
// URB and the most bulk URBs in flight at once, for a capture readback of
// 2^24 samples and a 16 MiB pattern upload. Every URB is an ioctl answered
// by umockdev's worker thread, so the time measured is umockdev's IPC, not
// the speed of a USB link.
#include <string>
#include <vector>

#include "brdctl/core/context.h"
#include "kavrel/brdctl.h"
#include "kavrel/emu.h"
#include "support/throughput.h"
#include "support/virtual_capture.h"
#include "support/virtual_upload.h"
#include "tests/support/temp_file.h"
#include "tests/support/usbfs_face.h"

namespace {

using namespace kavrel;

constexpr const char* kLabel = "usbfs face: time is umockdev IPC, not link speed";
constexpr uint32_t kCaptureSamples = 1u << 24;
constexpr uint32_t kPatternWords = uint32_t{8} << 20;  // 16 MiB

int64_t setting(int board, const char* name) {
    int64_t v = 0;
    kavrel_emu_get(board, name, &v);
    return v;
}

// The bulk URBs the host submitted during the benchmark, as counters.
class UrbCounters {
public:
    explicit UrbCounters(int board)
        : board_(board), urbs_(setting(board, "usbfs_bulk_urbs")), bytes_(setting(board, "usbfs_bulk_bytes")) {}
    void report(benchmark::State& state) const {
        const auto urbs = static_cast<double>(setting(board_, "usbfs_bulk_urbs") - urbs_);
        const auto bytes = static_cast<double>(setting(board_, "usbfs_bulk_bytes") - bytes_);
        state.counters["bytes_per_bulk_urb"] = urbs > 0 ? bytes / urbs : 0;
        state.counters["bulk_urbs"] = urbs;
        state.counters["urbs_in_flight"] = static_cast<double>(setting(board_, "usbfs_max_in_flight"));
        state.SetLabel(kLabel);
    }

private:
    int board_;
    int64_t urbs_, bytes_;
};

// The whole readback of a software-triggered capture to memory.
void BM_UsbfsCaptureReadback(benchmark::State& state) {
    if (!test::usbfs_face()) return state.SkipWithError("run under umockdev-wrapper with KAVREL_EMU_USBFS=1");
    const int board = bench::open_console_board();
    if (board < 0) return state.SkipWithError("no board on the usbfs face");
    std::vector<uint16_t> buffer;
    if (bench::read_console_capture(kCaptureSamples, buffer) != 0) return state.SkipWithError("a readback failed");
    const UrbCounters counters(board);
    int32_t failures = 0;
    bench::measure_against_memcpy(state, size_t{kCaptureSamples} * 2,
                                  {buffer.data(), brdctl::context().raw_chunk(), 524288},
                                  [&] { failures += bench::read_console_capture(kCaptureSamples, buffer) != 0; });
    if (failures) return state.SkipWithError("a readback call failed");
    counters.report(state);
}
BENCHMARK(BM_UsbfsCaptureReadback)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Argument: 0 by file (a chunk per call), 1 by array (the whole upload in one call).
void BM_UsbfsUpload(benchmark::State& state) {
    if (!test::usbfs_face()) return state.SkipWithError("run under umockdev-wrapper with KAVREL_EMU_USBFS=1");
    const bool by_array = state.range(0) == 1;
    const int board = bench::open_virtual_board();
    if (board < 0) return state.SkipWithError("no board on the usbfs face");
    const std::vector<uint8_t> pattern = bench::upload_pattern(kPatternWords);
    const test::TempDir folder;
    const std::string path = folder.write("DAC_test.bin", pattern);
    std::vector<uint8_t> copy(1 << 20), from(1 << 20, 1);
    const UrbCounters counters(board);
    int32_t failures = 0;
    bench::measure_against_memcpy(state, pattern.size(), {copy.data(), from.data(), copy.size()}, [&] {
        failures += (by_array ? bench::upload_by_array(pattern) : bench::upload_by_file(path, kPatternWords)) != 0;
    });
    if (failures) return state.SkipWithError("an upload failed");
    counters.report(state);
}
BENCHMARK(BM_UsbfsUpload)->ArgName("by_array")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
