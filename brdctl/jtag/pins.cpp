/*
 * Sends JTAG pin bytes to the bridge port, either singly or gathered in the stream buffer, and
 * reads pin levels back. Both write routes end in send, which records a failure and carries on, so
 * callers have to look at pin_failure afterwards.
 */
#include "brdctl/jtag/pins.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "brdctl/jtag/jtag_state.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

// A failed write is reported and kept; the engine carries on.
void send(Jtag& j, const uint8_t* bytes, DWORD count) {
    const FT_STATUS s = j.io.write(bytes, count);
    if (s != FT_OK) std::fprintf(stderr, "error: write failed (%d)\n", static_cast<int>(s));
    note_pin_status(j, s);
}

void send_buffer(Jtag& j) {
    send(j, j.state.stream, j.state.stream_fill);
    // Emptied even after a failed write, so those bytes are not sent again.
    j.state.stream_fill = 0;
}

}  // namespace

void note_pin_status(Jtag& j, FT_STATUS status) {
    if (status != FT_OK && j.state.pin_failure == 0) j.state.pin_failure = static_cast<int32_t>(status);
}

FT_STATUS FtdiJtagPins::write(const uint8_t* bytes, DWORD count) {
    DWORD written = 0;
    const FT_STATUS s = FT_Write(handle_, bytes, count, &written);
    if (s != FT_OK) return s;
    if (written != count) return static_cast<FT_STATUS>(KAVREL_SHORT_WRITE);
    return FT_OK;
}

FT_STATUS FtdiJtagPins::read(uint8_t& levels) { return FT_GetBitMode(handle_, &levels); }

void jtag_write_pins(Jtag& j, uint8_t pins) {
    // Pending bytes have to reach the pins first, or the clocks would arrive out of order.
    if (j.state.stream_pending) {
        send_buffer(j);
        j.state.stream_pending = false;
    }
    send(j, &pins, 1);
}

void jtag_buffer_pins(Jtag& j, uint8_t pins) { buffer_pin_run(j, &pins, 1); }

void buffer_pin_run(Jtag& j, const uint8_t* pins, size_t count) {
    JtagState& s = j.state;
    while (count > 0) {
        // With 10000 bytes held, a run of 500 splits into 240, which fills and sends the buffer,
        // and 260 that stay in it.
        const size_t n = std::min(count, kJtagStreamSize - s.stream_fill);
        std::memcpy(s.stream + s.stream_fill, pins, n);
        s.stream_fill += static_cast<uint32_t>(n);
        pins += n;
        count -= n;
        if (s.stream_fill == kJtagStreamSize) send_buffer(j);
    }
}

}  // namespace kavrel::brdctl
