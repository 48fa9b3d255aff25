// The code-error counters of the JESD204B lanes: started and stopped by the
// host, optionally together with a capture of matching length, and read per
// lane and in total while they run or after they stop.
#include "brdctl/core/datapath_registers.h"
#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "brdctl/core/registers.h"
#include "brdctl/diag/diag_state.h"

namespace kavrel::brdctl {

namespace {

constexpr uint32_t kCounterControl = 0x80000;
constexpr uint32_t kCounterSetting = 0x80004;
constexpr uint32_t kCountingLength = 0x80008;
constexpr uint32_t kTotalErrors = 0x8000C;
constexpr uint32_t kSecondCounterWord = 0x80010;
constexpr uint32_t kRepeatControl = 0x80014;
constexpr uint32_t kConverterResolution = 0x80018;
constexpr uint32_t kReceiverHd = 0x440030;

constexpr uint32_t kMaxLanes = 8;
constexpr uint32_t kRepeatCaptureMode = 0x80000001;
constexpr uint32_t kCaptureGranule = 512;
constexpr uint64_t kLargestCapture = 0x80000000;
constexpr uint32_t kCaptureModeBits = 0xF;
constexpr int32_t kCaptureMode = 1;

// The lanes' register blocks lie 0x100 apart, so lane 7, the highest kMaxLanes admits, has its
// setting at 0x80800 and its error count at 0x80804.
constexpr uint32_t lane_setting_register(uint32_t lane) { return 0x80100 + 0x100 * lane; }
constexpr uint32_t lane_errors_register(uint32_t lane) { return 0x80104 + 0x100 * lane; }

// The start call's arguments, made unsigned once for the range check and the register writes.
// lane_values still points at the caller's array and must hold lane_count entries for the length
// of the call.
struct CounterStart {
    uint32_t start_word;
    uint32_t length;
    const int32_t* lane_values;
    uint32_t lane_count;
    uint32_t counter_setting;
    uint32_t repeat;
    bool capture_mode;
};

// Words the capture holds for the counted length, in 512-word steps
// (rounded up, or down where up would pass 0x80000000). lanes is not 0.
uint32_t capture_length(const BoardRecord& board, uint32_t repeat, uint32_t length) {
    // With repeat 0, 4 channels, length 1000 and 8 lanes, words is 32000 and c is 4000; that is 7
    // whole steps and a rest, so the result is 8 x 512 = 4096.
    const uint32_t words = (repeat + 1) * static_cast<uint32_t>(board.numberofchannels) * length * 8;
    uint32_t c = words / board.jesdipcore_l;
    if (c % kCaptureGranule == 0) return c;
    // In 64 bits because the step above a value near the top of the 32-bit range is 2^32, which
    // would wrap to 0 and pass the limit test.
    const uint64_t q = c / kCaptureGranule;
    const uint64_t up = (q + 1) * kCaptureGranule;
    return static_cast<uint32_t>(up <= kLargestCapture ? up : (q - 1) * kCaptureGranule);
}

// Only the low four bits change; the others go back as read, and a failed read means nothing is
// written.
int32_t clear_capture_mode_bits() {
    uint32_t control = 0;
    if (const int32_t s = read_register(kCaptureControl, control); s != KAVREL_OK) return s;
    return write_register(kCaptureControl, control & ~kCaptureModeBits);
}

// Capture mode arms a capture as long as the counted length; plain counting
// leaves the capture off.
int32_t set_capture(const BoardRecord& board, const CounterStart& a) {
    // The top bit goes in with repeat + 1, so repeat 3 is written as 0x80000004. capture_length
    // multiplies by the same repeat + 1.
    if (a.capture_mode)
        return write_sequence({{kRepeatControl, a.repeat + kRepeatCaptureMode},
                               {kCaptureControl, capture_length(board, a.repeat, a.length)}});
    if (const int32_t s = write_register(kRepeatControl, 0); s != KAVREL_OK) return s;
    return clear_capture_mode_bits();
}

// Every setting is in place before the last write starts the counters. The first failing access
// ends the start with its status, and the registers written up to then keep their new values.
int32_t start_counters(const BoardRecord& board, const CounterStart& a) {
    uint32_t trigger = 0;
    if (const int32_t s = read_register(kTriggerControl, trigger); s != KAVREL_OK) return s;
    // Kept before the first write, for stop_counters to put back. Another start replaces it with
    // the word found then.
    diag_state().saved_trigger_control = trigger;

    // The register takes a quarter of the length with the remainder dropped, so 1000 becomes 250;
    // set_capture works from the full length.
    if (const int32_t s = write_register(kCountingLength, a.length >> 2); s != KAVREL_OK) return s;
    for (uint32_t i = 0; i < a.lane_count; ++i)
        if (const int32_t s = write_register(lane_setting_register(i), static_cast<uint32_t>(a.lane_values[i]));
            s != KAVREL_OK)
            return s;
    if (const int32_t s =
            write_sequence({{kCounterSetting, a.counter_setting}, {kConverterResolution, board.jesdipcore_n}});
        s != KAVREL_OK)
        return s;

    if (const int32_t s = set_capture(board, a); s != KAVREL_OK) return s;
    return write_sequence({{kReceiverHd, 1}, {kCounterControl, a.start_word}});
}

// Takes the start back in reverse: counters off before the receiver bit, then the capture mode
// bits. The saved trigger word returns only once those steps have succeeded.
int32_t stop_counters() {
    if (const int32_t s = write_sequence({{kCounterControl, 0}, {kReceiverHd, 0}}); s != KAVREL_OK) return s;
    if (const int32_t s = clear_capture_mode_bits(); s != KAVREL_OK) return s;
    return write_register(kTriggerControl, diag_state().saved_trigger_control);
}

// The registers are read one after another, so counts taken while the counters run are not a
// single snapshot, and the total can differ from the sum of the lanes.
int32_t read_error_counts(int32_t* lane_counts, uint32_t lane_count, int32_t* total) {
    for (uint32_t i = 0; i < lane_count; ++i) {
        uint32_t count = 0;
        if (const int32_t s = read_register(lane_errors_register(i), count); s != KAVREL_OK) return s;
        lane_counts[i] = static_cast<int32_t>(count);
    }
    // The second word's value is dropped, but a failed read of it still fails the call. *total is
    // written only after both reads succeed, whereas lane counts may already be filled in.
    uint32_t all = 0, unused = 0;
    if (const int32_t s = read_register(kTotalErrors, all); s != KAVREL_OK) return s;
    if (const int32_t s = read_register(kSecondCounterWord, unused); s != KAVREL_OK) return s;
    *total = static_cast<int32_t>(all);
    return KAVREL_OK;
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

int32_t KAVREL72BrdCtrl_CER_Start_Function(int32_t start_word, int32_t length, const int32_t* lane_values,
                                           int32_t lane_count, int32_t /*reserved*/, int32_t counter_setting,
                                           int32_t repeat, int32_t capture_mode) {
    // Only the value 1 selects capture mode; anything else means plain counting.
    const CounterStart a{static_cast<uint32_t>(start_word), static_cast<uint32_t>(length), lane_values,
                         static_cast<uint32_t>(lane_count), static_cast<uint32_t>(counter_setting),
                         static_cast<uint32_t>(repeat), capture_mode == kCaptureMode};
    // A negative lane count has become a huge unsigned value here, so the one comparison rejects
    // it too. A null array is accepted when there are no lanes.
    if (a.lane_count > kMaxLanes || (a.lane_count > 0 && !lane_values)) return KAVREL_BEYOND_LIMITS;
    return guarded([&] {
        Context& ctx = context();
        const BoardRecord* board = ctx.current();
        if (!board) return static_cast<int32_t>(KAVREL_NO_BOARD);
        // capture_length divides by this lane count; plain counting never does, so a zero is
        // refused only in capture mode.
        if (a.capture_mode && board->jesdipcore_l == 0) return static_cast<int32_t>(KAVREL_BEYOND_LIMITS);
        return start_counters(*board, a);
    });
}

int32_t KAVREL72BrdCtrl_CER_Stop_Function(void) {
    return guarded([] { return stop_counters(); });
}

int32_t KAVREL72BrdCtrl_CER_ReadErrorCount_Function(int32_t* lane_counts, int32_t lane_count, int32_t* total) {
    const auto lanes = static_cast<uint32_t>(lane_count);
    if (lanes > kMaxLanes || (lanes > 0 && !lane_counts) || !total) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return read_error_counts(lane_counts, lanes, total); });
}

}  // extern "C"
