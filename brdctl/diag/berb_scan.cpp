// The BER-based eye scan: the FPGA's scan engine walks every phase and step
// of one half of the eye by itself and leaves the error and bit counts of
// each point in its result block. The host drives it in five steps so that
// it stays responsive while the engine scans.
#include <chrono>
#include <cmath>
#include <cstring>
#include <span>
#include <thread>
#include <tuple>

#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "brdctl/core/registers.h"
#include "brdctl/diag/diag_state.h"
#include "brdctl/diag/eye_grids.h"
#include "brdctl/diag/eye_monitor.h"
#include "brdctl/diag/eye_reports.h"

namespace kavrel::brdctl {

namespace {

constexpr uint32_t kBerbBase = 0x900000;
constexpr uint32_t kBerbControl = 0xF000;  // arm / start; read bit 1: scan finished
constexpr uint32_t kBerbConfig = 0xF001;
constexpr uint32_t kBerbDwellLow = 0xF002;
constexpr uint32_t kBerbDwellHigh = 0xF003;
constexpr uint32_t kBerbConfiguration = 0x400800;
constexpr uint32_t kBerbStart = 0x1;
constexpr uint32_t kBerbFinished = 0x2;

constexpr uint32_t kEyeMonitorOnForBerb = 7;
constexpr auto kStatusWait = std::chrono::milliseconds(100);

constexpr uint32_t kResultHalfBytes = kBerResultBytes / 2;  // one block read

[[nodiscard]] int32_t berb_register_write(uint32_t base, uint32_t word_index, uint32_t value) {
    return write_register(base + 4 * word_index, value);
}

[[nodiscard]] int32_t berb_register_read(uint32_t base, uint32_t word_index, uint32_t& value) {
    return read_register(base + 4 * word_index, value);
}

// Every access of a step is examined: a failure ends the step with its
// status, so a half-configured engine or a result block that did not arrive
// never passes for a scan.
int32_t start_engine(uint32_t channel) {
    const uint32_t armed = (channel & 0xF) << 2;
    if (const int32_t s = berb_register_write(kBerbBase, kBerbControl, armed); s != 0) return s;
    return berb_register_write(kBerbBase, kBerbControl, armed | kBerbStart);
}

// Both halves of the block, or nothing: a failed read leaves the results as
// they were and gives its status.
int32_t read_result_block(DiagState& diag) {
    uint8_t block[kBerResultBytes];
    for (uint32_t offset = 0; offset < kBerResultBytes; offset += kResultHalfBytes)
        if (const int32_t s = read_block(kBerbBase + offset, std::span(block + offset, kResultHalfBytes)); s != 0)
            return s;
    std::memcpy(diag.ber_results, block, sizeof block);
    return KAVREL_OK;
}

// After a failed step: the eye monitor off, as a finished scan leaves it, so
// the next scan starts from the same state. The step's own status stays the
// result.
int32_t abandon_scan(uint32_t channel, int32_t status) {
    if (select_eye_half(channel, EyeHalf::upper, OnFailure::stop) == 0)
        std::ignore = eye_monitor_register_write(channel, kEyeControl, 0, OnFailure::stop);
    return status;
}

uint32_t record_word(const uint8_t* record, int index) {
    const uint8_t* b = record + 4 * index;
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 |
           b[3];
}

// Error count low and high word, then bit count low and high.
BerCounts record_counts(const uint8_t* record) {
    return {uint64_t{record_word(record, 1)} << 32 | record_word(record, 0),
            uint64_t{record_word(record, 3)} << 32 | record_word(record, 2)};
}

// dwell_time x 100 truncated toward zero, when it fits 32 bits.
bool dwell_units(double dwell_time, int32_t& out) {
    const double d = std::trunc(dwell_time * 100.0);
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) return false;  // also NaN
    out = static_cast<int32_t>(d);
    return true;
}

[[nodiscard]] int32_t start_scan(DiagState& diag, uint32_t channel, double dwell_time, const BerReportPaths& paths) {
    int32_t dwell = 0;
    if (!dwell_units(dwell_time, dwell)) return KAVREL_BEYOND_LIMITS;
    if (const int32_t s = create_empty_ber_reports(paths); s != KAVREL_OK) return s;
    std::memset(diag.ber_results, 0, sizeof diag.ber_results);
    const int32_t s = [&] {
        const int32_t on = eye_monitor_register_write(channel, kEyeControl, kEyeMonitorOnForBerb, OnFailure::stop);
        if (on != 0) return on;
        if (const int32_t e = select_eye_half(channel, EyeHalf::upper, OnFailure::stop); e != 0) return e;
        // The dwell as a 64-bit signed value over two words.
        if (const int32_t e = berb_register_write(kBerbBase, kBerbDwellLow, static_cast<uint32_t>(dwell)); e != 0)
            return e;
        if (const int32_t e = berb_register_write(kBerbBase, kBerbDwellHigh, static_cast<uint32_t>(dwell >> 31));
            e != 0)
            return e;
        if (const int32_t e = berb_register_write(kBerbBase, kBerbConfig, kBerbConfiguration); e != 0) return e;
        return start_engine(channel);
    }();
    return s == KAVREL_OK ? s : abandon_scan(channel, s);
}

// 0 or 1, the engine's finished bit; a failed read gives its status.
[[nodiscard]] int32_t engine_finished() {
    std::this_thread::sleep_for(kStatusWait);
    uint32_t control = 0;
    if (const int32_t s = berb_register_read(kBerbBase, kBerbControl, control); s != 0) return s;
    return (control & kBerbFinished) ? 1 : 0;
}

[[nodiscard]] int32_t read_upper_start_lower(DiagState& diag, uint32_t channel) {
    if (const int32_t s = read_result_block(diag); s != 0) return abandon_scan(channel, s);
    fill_ber_grid(diag.ber_results, diag.ber_grids.upper, 0, record_counts);
    if (const int32_t s = select_eye_half(channel, EyeHalf::lower, OnFailure::stop); s != 0)
        return abandon_scan(channel, s);
    if (const int32_t s = start_engine(channel); s != 0) return abandon_scan(channel, s);
    return KAVREL_OK;
}

[[nodiscard]] int32_t read_lower_and_report(DiagState& diag, uint32_t channel, const BerReportPaths& paths) {
    // Without the lower half no report is written: they stay as step 1 left them.
    if (const int32_t s = read_result_block(diag); s != 0) return abandon_scan(channel, s);
    // Step 0 of the lower half is the centre line again; its cells stay 0.0.
    fill_ber_grid(diag.ber_results, diag.ber_grids.lower, 1, record_counts);
    // The eye monitor goes off first, so reports are written only for a scan
    // that ended cleanly (and it is off even when the reports fail).
    int32_t off = select_eye_half(channel, EyeHalf::upper, OnFailure::stop);
    if (off == 0) off = eye_monitor_register_write(channel, kEyeControl, 0, OnFailure::stop);
    if (off != 0) return off;
    return write_ber_reports(paths, diag.ber_grids, static_cast<int32_t>(channel));
}

[[nodiscard]] int32_t berb_eye_scan(DiagState& diag, int32_t channel_index, double dwell_time, const char* folder, int32_t step) {
    BerReportPaths paths;
    if (channel_index < 0 || channel_index >= kBerChannels || !make_ber_report_paths(folder, paths))
        return KAVREL_BEYOND_LIMITS;
    const auto channel = static_cast<uint32_t>(channel_index);
    switch (step) {
    case 1: return start_scan(diag, channel, dwell_time, paths);
    case 2:
    case 4: return engine_finished();
    case 3: return read_upper_start_lower(diag, channel);
    case 5: return read_lower_and_report(diag, channel, paths);
    default: return KAVREL_BEYOND_LIMITS;
    }
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

int32_t KAVREL72BrdCtrl_BERB_EyeQ(int32_t channel_index, double dwell_time, const char* folder, int32_t step) {
    if (!folder) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return berb_eye_scan(diag_state(), channel_index, dwell_time, folder, step); });
}

}  // extern "C"
