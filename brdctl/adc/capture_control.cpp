// Capture control exports: start (sizing, plan, arming), software trigger,
// trigger poll and stop.
#include <tuple>

#include "brdctl/adc/capture_plan.h"
#include "brdctl/adc/trigger.h"
#include "brdctl/core/datapath_registers.h"
#include "brdctl/core/exports.h"
#include "brdctl/core/process_clock.h"
#include "brdctl/core/registers.h"

namespace kavrel::brdctl {

namespace {

// Checks the record and reads the firmware type before the first register write, so a refusal up
// to there leaves the board's registers alone. The plan has to be stored before arming, and each
// failing step ends the start with its own status.
[[nodiscard]] int32_t start_capture(BoardRecord& r, uint32_t sample_count, int32_t mode, uint8_t flags) {
    if (const int32_t s = check_plan_inputs(r); s != 0) return s;
    // The firmware type decides the size field and the readout path: a failed
    // read must not pass for type 0.
    uint32_t firmware = 0;
    if (const int32_t s = read_firmware_information(firmware); s != 0) return s;
    if (r.transceivermode == 0) {
        constexpr uint32_t kNoTransceivers = 4;
        if (const int32_t s = write_register(kPlaybackControl, kNoTransceivers); s != 0) return s;
    }
    // Clears the trigger control left by an earlier capture before this one is planned and armed.
    if (const int32_t s = write_register(kPlaybackTriggerControl, 0); s != 0) return s;
    r.requested_samples = sample_count;

    CapturePlan plan;
    // The plan is built in a local, so when planning fails the record keeps its previous one,
    // though requested_samples is already the new count.
    if (const int32_t s = plan_capture(r, sample_count, firmware, plan); s != 0) return s;
    store_plan(r, plan);
    r.trigger_mode = mode;

    uint32_t size_field = plan.size_field;
    if (r.transceivermode > 0)
        size_field |= kCaptureTransceiver;
    else
        size_field &= ~kCaptureTransceiver;
    const int32_t status = arm_capture(r, size_field, mode, flags);
    // Stamped even when arming failed; the status is returned afterwards.
    r.capture_start_clock = static_cast<uint32_t>(process_clock_ms());
    return status;
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

int32_t KAVREL72BrdCtrl_Start_ADC_to_DDR(uint32_t sample_count, const void*, int32_t trigger_mode,
                                         uint8_t adc_trigger_flags) {
    return with_current_board(
        [&](BoardRecord& r) { return start_capture(r, sample_count, trigger_mode, adc_trigger_flags); });
}

// Fires the software trigger on the current board; both arguments are ignored.
int32_t KAVREL72BrdCtrl_Write_Config2(int32_t, const void*) {
    return with_current_board([](BoardRecord& r) { return fire_software_trigger(r); });
}

int32_t KAVREL72BrdCtrl_Check_ADC_Busy(int32_t* busy_state) {
    if (!busy_state) return KAVREL_BEYOND_LIMITS;
    return with_current_board([&](BoardRecord&) { return poll_trigger(*busy_state); });
}

// Needs no board record, so it does not go through with_current_board.
int32_t KAVREL72BrdCtrl_Stop_current_operation(void) {
    return guarded([] { return write_register(kOperationControl, kStopOperation); });
}

}  // extern "C"
