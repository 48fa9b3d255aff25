/*
 * Composes the trigger control word and issues the register writes that start playback.
 * program_trigger leaves its mode and word in the board record, and start_playback builds its
 * arming writes from them, so it has to run later on the same record. Settings go out with the
 * start or enable bit clear, and a further write raises that bit.
 */
#include "brdctl/dac/playback_control.h"

#include <chrono>
#include <thread>

#include "brdctl/core/registers.h"
#include "brdctl/dac/playback_registers.h"

namespace kavrel::brdctl {

namespace {

constexpr uint8_t kTriggerEnabled = 0x80;   // flags bit 7
constexpr uint8_t kHardwareTrigger = 0x02;  // flags bit 1: mode 1, else mode 2
constexpr int32_t kNoTrigger = 0, kModeHardware = 1, kModeSoftware = 2;

constexpr uint32_t kTriggerEnableBit = 0x80;
constexpr uint32_t kMasterSlaveBits = 0x180;
constexpr uint32_t kSoftwareModeBit = 1u << 14;
constexpr uint32_t kMasterSlaveFire = 1u << 15;
constexpr uint32_t kArm = 0x88;
constexpr uint32_t kArmAndFire = 0x8C;

}  // namespace

int32_t program_trigger(BoardRecord& r) {
    const uint32_t flags = r.dac_trigger_flags;
    if (!(flags & kTriggerEnabled)) {
        r.dac_trigger_mode = kNoTrigger;
        r.dac_trigger_word = 0;
        return write_register(kPlaybackTriggerControl, 0);
    }
    r.dac_trigger_mode = (flags & kHardwareTrigger) ? kModeHardware : kModeSoftware;
    const uint32_t polarity = static_cast<uint32_t>(r.dac_triggerinputpolarityselection);
    // Bit 4 is dropped because the shift by 13 would put it on bit 17, where the polarity starts.
    const uint32_t default_state = static_cast<uint32_t>(r.dac_triggeroutputdefaultstate) & ~0x10u;
    const uint32_t first = ((polarity << 17 | flags) & ~kTriggerEnableBit) | default_state << 13;
    WriteSequence w;
    w(kPlaybackTriggerControl, first);
    uint32_t word = first | kTriggerEnableBit;
    if (r.dac_sysrefbasedmasterslavetrigger == 1) {
        word |= r.dac_sysrefbasedtrigger << 8;
        if (r.dac_trigger_mode == kModeSoftware)
            word |= kSoftwareModeBit;
        else
            word &= ~kSoftwareModeBit;
        // Bits 7 and 8 go out low and then high together, whatever the shifted trigger value left
        // in bit 8.
        word &= ~kMasterSlaveBits;
        w(kPlaybackTriggerControl, word);
        word |= kMasterSlaveBits;
    }
    r.dac_trigger_word = word;
    w(kPlaybackTriggerControl, word);
    return w.status();
}

int32_t start_playback(const BoardRecord& r) {
    WriteSequence w;
    w(kBinaryChannelMode, static_cast<uint32_t>(r.dac_binarychannelmode));
    // The length counts 16-word units, so the product leaves bits 0 to 3 free for the flags:
    // length 624 with repeat gives 9984 + 2, and the start write adds 1.
    uint32_t control = r.dac_play_length * 16;
    if (r.dac_transceivermode > 0) control += kPlaybackTransceiver;
    if (r.dac_singlegeneration != 1) control += kPlaybackRepeat;
    w(kPlaybackControl, control);
    if (w.status() != 0) return w.status();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    w(kPlaybackControl, control + kPlaybackStart);

    if (!(r.dac_trigger_flags & kTriggerEnabled)) return w.status();
    const uint32_t t = r.dac_trigger_word;
    if (r.dac_trigger_mode == kModeSoftware && r.dac_sysrefbasedmasterslavetrigger == 1) {
        w(kPlaybackTriggerControl, t & ~kMasterSlaveFire)(kPlaybackTriggerControl, t | kMasterSlaveFire);
    } else if (r.dac_trigger_mode == kModeSoftware) {
        const int32_t width = r.dac_triggeroutputpulsewidth;
        // Widths 1 to 256 are stored less one in bits 18 to 25, so 5 becomes 4 << 18; zero or less
        // gives the same field as 1.
        const uint32_t pulse = width >= 1 ? (static_cast<uint32_t>(width - 1) & 0xFF) << 18 : 0;
        w(kPlaybackTriggerControl, t | pulse | kArm)(kPlaybackTriggerControl, t | pulse | kArmAndFire);
    } else if (r.dac_trigger_mode == kModeHardware) {
        w(kPlaybackTriggerControl, t | kArm);
    }
    return w.status();
}

}  // namespace kavrel::brdctl
