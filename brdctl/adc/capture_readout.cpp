/*
 * Brings a finished capture from the board to the host. Both begin_readout versions wait for
 * completion, start the DDR readout where the bulk endpoint is used, and re-arm the trigger last;
 * the first failing step ends the sequence with its status. Chunks are then fetched through the
 * bulk endpoint or the register window.
 */
#include "brdctl/adc/capture_readout.h"

#include <algorithm>

#include "brdctl/adc/capture_plan.h"
#include "brdctl/adc/trigger.h"
#include "brdctl/core/datapath_registers.h"
#include "brdctl/core/process_clock.h"
#include "brdctl/core/registers.h"
#include "kavrel/brdctl.h"
#include "kavrel/hostlink.h"

namespace kavrel::brdctl {

int32_t wait_for_capture(uint64_t t0_ms, uint32_t timeout_ms) {
    for (;;) {
        uint32_t control = 0;
        if (const int32_t s = read_register(kCaptureControl, control); s != 0) return s;
        if (control & kCaptureComplete) return KAVREL_OK;
        // Tested after the register read, so a capture that is already complete succeeds even past
        // its deadline, and a timeout of 0 still gets one poll.
        if (process_clock_ms() - t0_ms > timeout_ms) return KAVREL_CAPTURE_TIMEOUT;
        pause_between_polls();
    }
}

int32_t start_readout(const BoardRecord& record) {
    WriteSequence w;
    // The length is half the word count, 32768 for 65536 words, and is written before the command
    // goes to 1 and back to 0.
    w(kReadControllerLength, record.capture_words / 2)(kReadControllerCommand, 1)(kReadControllerCommand, 0);
    return w.status();
}

int32_t rearm_immediate(const BoardRecord& record) {
    if (record.trigger_mode != kTriggerImmediate) return KAVREL_OK;
    return write_register(kTriggerControl, kImmediateTriggerControl);
}

int32_t read_window_chunk(std::span<uint8_t> raw) {
    // A chunk of an odd number of words still takes whole 4-byte groups; the
    // raw buffer has room beyond the largest chunk.
    const size_t total = (raw.size() + 3) / 4 * 4;
    std::span<uint8_t> all(raw.data(), total);
    for (size_t offset = 0; offset < total; offset += kCaptureWindowBlock) {
        const auto block = all.subspan(offset, std::min<size_t>(kCaptureWindowBlock, total - offset));
        if (const int32_t s = read_block(kCaptureWindow + static_cast<uint32_t>(offset), block); s != 0) return s;
    }
    // Swaps in place once all blocks have arrived; after a failed read the buffer is left
    // unswapped.
    reverse_word_bytes(all, all.data());
    return KAVREL_OK;
}

int32_t BulkChunks::begin_readout(BoardRecord& record, uint64_t t0_ms, uint32_t timeout_ms) {
    if (const int32_t s = wait_for_capture(t0_ms, timeout_ms); s != 0) return s;
    if (const int32_t s = start_readout(record); s != 0) return s;
    return rearm_immediate(record);
}

int32_t BulkEndpointChunks::fetch(std::span<uint8_t> raw) {
    return Read_From_FPGA(static_cast<uint32_t>(raw.size()), raw.data());
}

int32_t FileReadbackChunks::begin_readout(BoardRecord& record, uint64_t t0_ms, uint32_t timeout_ms) {
    if (const int32_t s = wait_for_capture(t0_ms, timeout_ms); s != 0) return s;
    uint32_t firmware = 0;
    if (const int32_t s = read_firmware_information(firmware); s != 0) return s;
    // Stored through a reference to the caller's variable, so the choice outlives this object.
    // fetch and fetch_depth depend on it, so it must be set before either is used.
    through_window_ = window_firmware(firmware) ? 1 : 0;
    // The window reads capture data by address and needs no readout started.
    if (!through_window_) {
        if (const int32_t s = start_readout(record); s != 0) return s;
    }
    return rearm_immediate(record);
}

int32_t FileReadbackChunks::fetch(std::span<uint8_t> raw) {
    return through_window_ ? read_window_chunk(raw) : BulkEndpointChunks::fetch(raw);
}

}  // namespace kavrel::brdctl
