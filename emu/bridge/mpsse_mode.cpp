#include "emu/bridge/mpsse_mode.h"

namespace kavrel::emu {

namespace {

constexpr uint8_t kSetLowByte = 0x80;
constexpr uint8_t kReadLowByte = 0x81;
constexpr uint8_t kLoopbackOn = 0x84;
constexpr uint8_t kLoopbackOff = 0x85;
constexpr uint8_t kClockDivisor = 0x86;
constexpr uint8_t kSendImmediate = 0x87;
constexpr uint8_t kDivideBy5Off = 0x8A;
constexpr uint8_t kDivideBy5On = 0x8B;
constexpr uint8_t kThreePhaseOn = 0x8C;
constexpr uint8_t kThreePhaseOff = 0x8D;
constexpr uint8_t kClockBits = 0x8E;   // n + 1 cycles, no data
constexpr uint8_t kClockBytes = 0x8F;  // 8 (n + 1) cycles, no data

// Data-shifting commands: opcodes below 0x80, made of these bits. Bit 0
// (data out changes on the falling edge) makes no difference here: data is
// set up before each cycle either way.
constexpr uint8_t kBitMode = 0x02;
constexpr uint8_t kReadOnFalling = 0x04;
constexpr uint8_t kLsbFirst = 0x08;
constexpr uint8_t kWrite = 0x10;
constexpr uint8_t kRead = 0x20;
constexpr uint8_t kWriteTms = 0x40;  // TMS shifting: no device here needs it

bool shifts_data(uint8_t op) { return op < 0x80 && !(op & kWriteTms) && (op & (kWrite | kRead)) != 0; }

size_t byte_count(std::span<const uint8_t> c) { return size_t{c[1]} + (size_t{c[2]} << 8) + 1; }

bool bit_of(uint8_t byte, unsigned index, bool lsb_first) {
    return ((byte >> (lsb_first ? index : 7 - index)) & 1) != 0;
}

// Bits read arrive at bit 0 and move up (most significant first), or at
// bit 7 and move down (least significant first), as the engine packs them.
uint8_t shift_in(uint8_t value, bool bit, bool lsb_first) {
    if (lsb_first) return static_cast<uint8_t>(value >> 1 | (bit ? 0x80 : 0));
    return static_cast<uint8_t>(value << 1 | (bit ? 1 : 0));
}

}  // namespace

void MpsseMode::write(PortPins& pins, std::span<const uint8_t> bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    size_t at = 0;
    while (at < pending_.size()) {
        const auto rest = std::span<const uint8_t>(pending_).subspan(at);
        const size_t n = command_length(rest);
        if (n == 0 || n > rest.size()) break;
        run(pins, rest.first(n));
        at += n;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

size_t MpsseMode::command_length(std::span<const uint8_t> c) const {
    const uint8_t op = c[0];
    if (shifts_data(op)) {
        if (op & kBitMode) return (op & kWrite) ? 3 : 2;
        if (c.size() < 3) return 0;
        return (op & kWrite) ? 3 + byte_count(c) : 3;
    }
    switch (op) {
        case kSetLowByte:
        case kClockDivisor:
        case kClockBytes: return 3;
        case kClockBits: return 2;
        default: return 1;  // one-byte commands, and unknown ones
    }
}

void MpsseMode::run(PortPins& pins, std::span<const uint8_t> c) {
    const uint8_t op = c[0];
    if (shifts_data(op)) {
        shift(pins, c);
        return;
    }
    switch (op) {
        case kSetLowByte: pins.set_outputs(c[1], c[2]); return;
        case kReadLowByte: pins.queue(pins.levels()); return;
        case kLoopbackOn: loopback_ = true; return;
        case kLoopbackOff: loopback_ = false; return;
        // The clock rate does not matter to the virtual devices.
        case kClockDivisor:
        case kSendImmediate:
        case kDivideBy5Off:
        case kDivideBy5On:
        case kThreePhaseOn:
        case kThreePhaseOff: return;
        case kClockBits: clock_only(pins, size_t{c[1]} + 1); return;
        case kClockBytes: clock_only(pins, 8 * byte_count(c)); return;
        default:
            pins.queue(kBadCommand);
            pins.queue(op);
            return;
    }
}

bool MpsseMode::clock_bit(PortPins& pins, bool read_on_falling, std::optional<bool> data_out) {
    uint8_t latch = pins.latch();
    if (data_out) {
        latch = static_cast<uint8_t>(*data_out ? latch | kPinDataOut : latch & ~kPinDataOut);
        pins.drive(latch);
    }
    auto sample = [&] { return loopback_ ? (latch & kPinDataOut) != 0 : (pins.levels() & kPinDataIn) != 0; };
    const bool first_edge_falls = (latch & kPinClock) != 0;
    bool in = false;
    if (read_on_falling == first_edge_falls) in = sample();
    pins.drive(static_cast<uint8_t>(latch ^ kPinClock));
    if (read_on_falling != first_edge_falls) in = sample();
    pins.drive(latch);
    return in;
}

void MpsseMode::clock_only(PortPins& pins, size_t bits) {
    for (size_t i = 0; i < bits; ++i) clock_bit(pins, false, std::nullopt);
}

void MpsseMode::shift(PortPins& pins, std::span<const uint8_t> c) {
    const uint8_t op = c[0];
    const bool write = op & kWrite, read = op & kRead, lsb = op & kLsbFirst, falling = op & kReadOnFalling;
    // `bits` cycles of one data byte; what came in is answered as one byte.
    const auto shift_byte = [&](uint8_t out, unsigned bits) {
        uint8_t in = 0;
        for (unsigned i = 0; i < bits; ++i) {
            const auto data_out = write ? std::optional<bool>(bit_of(out, i, lsb)) : std::nullopt;
            in = shift_in(in, clock_bit(pins, falling, data_out), lsb);
        }
        if (read) pins.queue(in);
    };
    if (op & kBitMode) {
        shift_byte(write ? c[2] : 0, c[1] % 8 + 1u);
        return;
    }
    const size_t n = byte_count(c);
    for (size_t k = 0; k < n; ++k) shift_byte(write ? c[3 + k] : 0, 8);
}

}  // namespace kavrel::emu
