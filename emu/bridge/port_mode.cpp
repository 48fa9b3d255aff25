#include "emu/bridge/port_mode.h"

#include "emu/bridge/mpsse_mode.h"

namespace kavrel::emu {

namespace {

// Reset mode: the port is a UART; bytes leave on its serial line and no
// device behind this bridge listens to them.
class SerialMode final : public PortMode {
public:
    void write(PortPins&, std::span<const uint8_t>) override {}
};

// Every byte sets the pins; the host reads them back with FT_GetBitMode.
class AsyncBitbangMode final : public PortMode {
public:
    void write(PortPins& pins, std::span<const uint8_t> bytes) override {
        for (uint8_t b : bytes) pins.drive(b);
    }
};

// Every byte sets the pins, and the levels sampled just before it takes
// effect go into the receive queue: one byte back per byte written.
class SyncBitbangMode final : public PortMode {
public:
    void write(PortPins& pins, std::span<const uint8_t> bytes) override {
        for (uint8_t b : bytes) {
            pins.queue(pins.levels());
            pins.drive(b);
        }
    }
};

}  // namespace

std::unique_ptr<PortMode> make_port_mode(uint8_t mode) {
    switch (mode) {
        case kModeReset: return std::make_unique<SerialMode>();
        case kModeAsyncBitbang: return std::make_unique<AsyncBitbangMode>();
        case kModeMpsse: return std::make_unique<MpsseMode>();
        case kModeSyncBitbang: return std::make_unique<SyncBitbangMode>();
        default: return nullptr;
    }
}

}  // namespace kavrel::emu
