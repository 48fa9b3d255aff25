/*
 * Takes a capture through its trigger by way of one control register. Arming writes the control
 * word in stages around the capture size and keeps the composed word in trigger_control_word.
 * Firing builds on that kept word, so the same record must have been armed first, whereas polling
 * works from the register alone. A failing write ends the sequence at once, leaving the earlier
 * writes in effect.
 */
#include "brdctl/adc/trigger.h"

#include "brdctl/core/datapath_registers.h"
#include "brdctl/core/registers.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

constexpr uint32_t kArmedFlag = 0x80;
constexpr uint32_t kTriggerEnable = 0x88;
constexpr uint32_t kMasterSlavePulse = 0x2080;
constexpr uint32_t kMasterSlaveTrigger = 0x400;
constexpr uint32_t kSoftwareTrigger = 0x8C;
constexpr uint32_t kSysrefTriggerGate = 0x20;
constexpr uint32_t kSysrefSoftwareBit = 0x2;
constexpr uint32_t kAcknowledged = 0x480;
constexpr uint32_t kFlagBits = 0x7F;

bool master_slave(const BoardRecord& r) { return r.sysrefbasedmasterslavetrigger == 1; }

int32_t arm_waiting(BoardRecord& r, uint32_t size_field, int32_t mode, uint8_t flags) {
    // Bit 5 is cleared here so that the polarity alone decides it: a selection of 1 becomes 32,
    // and times 4096 that is bit 17 of the control word.
    const uint32_t output_state = static_cast<uint32_t>(r.triggeroutputdefaultstate) & ~0x20u;
    const uint32_t polarity = static_cast<uint32_t>(r.triggerinputpolarityselection) * 32;
    uint32_t t = (output_state | polarity) * 4096 | (flags & kFlagBits);
    if (const int32_t s = write_register(kTriggerControl, t); s != 0) return s;
    if (const int32_t s = write_register(kCaptureControl, size_field); s != 0) return s;
    t |= kArmedFlag;
    if (master_slave(r)) {
        if (r.sysrefbasedtrigger & kSysrefTriggerGate) {
            if (mode == kTriggerSoftware)
                r.sysrefbasedtrigger |= kSysrefSoftwareBit;
            else
                r.sysrefbasedtrigger &= ~kSysrefSoftwareBit;
            t |= r.sysrefbasedtrigger * 256 | kTriggerEnable;
        }
        // The same word goes out twice, first with bits 0x2000 and 0x80 clear and then with both
        // set, so that the register sees them rise.
        if (const int32_t s = write_register(kTriggerControl, t & ~kMasterSlavePulse); s != 0) return s;
        t |= kMasterSlavePulse;
        if (const int32_t s = write_register(kTriggerControl, t); s != 0) return s;
    } else if (mode == kTriggerHardware) {
        t |= kTriggerEnable;
        if (const int32_t s = write_register(kTriggerControl, t); s != 0) return s;
    }
    // In software mode without master/slave the armed flag is so far only in this kept word; it
    // reaches the register when fire_software_trigger writes it.
    r.trigger_control_word = t;
    return KAVREL_OK;
}

}  // namespace

int32_t arm_capture(BoardRecord& r, uint32_t size_field, int32_t mode, uint8_t flags) {
    if (mode != kTriggerImmediate) return arm_waiting(r, size_field, mode, flags);
    if (const int32_t s = write_register(kTriggerControl, kImmediateTriggerControl); s != 0) return s;
    if (const int32_t s = write_register(kCaptureControl, size_field | kCaptureStart); s != 0) return s;
    r.trigger_control_word = kImmediateTriggerControl;
    return KAVREL_OK;
}

int32_t fire_software_trigger(BoardRecord& r) {
    if (r.trigger_mode != kTriggerSoftware) return KAVREL_OK;
    const uint32_t armed = r.trigger_control_word;
    // Bit 0x400 is written low and then high to make an edge; the kept word stays as it was.
    if (master_slave(r))
        return write_sequence({{kTriggerControl, armed & ~kMasterSlaveTrigger},
                               {kTriggerControl, armed | kMasterSlaveTrigger}});
    const int32_t width = r.triggeroutputpulsewidth;
    // The field holds the width less one, in bits 18 to 25: width 5 gives 4, while 0 and 1 both
    // give 0. Subtracting in 64 bits keeps the smallest int32_t from overflowing.
    const uint32_t w = width == 0 ? 0 : static_cast<uint32_t>((static_cast<int64_t>(width) - 1) & 0xFF);
    const uint32_t t = armed | w << 18;
    r.trigger_control_word = t | kArmedFlag;
    return write_register(kTriggerControl, t | kSoftwareTrigger);
}

int32_t poll_trigger(int32_t& busy_state) {
    uint32_t v = 0;
    const int32_t status = read_register(kTriggerControl, v);
    if ((v & 0xFF) != kTriggered) {
        busy_state = 0;
        return status;
    }
    // Set before the acknowledging writes, so the caller learns of the trigger even when one of
    // them fails.
    busy_state = kBusyTriggered;
    const uint32_t acknowledged = v & ~kAcknowledged;
    if (const int32_t s = write_register(kTriggerControl, acknowledged); s != 0) return s;
    return write_register(kTriggerControl, acknowledged | 8);
}

}  // namespace kavrel::brdctl
