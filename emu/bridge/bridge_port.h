// One port of the virtual FTDI bridge: its bit mode, pins, receive queue,
// the settings the host gave it, and the log of bytes the host wrote.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "emu/bridge/pin_device.h"
#include "emu/bridge/port_mode.h"
#include "kavrel/emu.h"

namespace kavrel::emu {

class BridgePort final : private PortPins {
public:
    explicit BridgePort(std::string description_) : description(std::move(description_)) { enter_reset_state(); }

    // The device behind the port (at most one; it outlives the port's use).
    void attach(PinDevice* device);

    // Opening puts the port into its reset state: mode 0, default settings,
    // empty queue, outputs high.
    void open() {
        enter_reset_state();
        open_ = true;
    }
    void close() { open_ = false; }
    bool is_open() const { return open_; }

    // FT_ResetDevice: queue emptied, event and error characters off; the bit
    // mode stays.
    void reset();
    // False when the bridge has no such mode.
    bool set_bit_mode(uint8_t mask, uint8_t mode);
    uint8_t pins() const { return levels(); }
    size_t queued() const { return rx_.size(); }
    size_t read(std::span<uint8_t> out);
    // The bytes take effect in order; with keep_samples false the samples
    // they produce never reach the receive queue.
    void write(std::span<const uint8_t> bytes, bool keep_samples);
    // Written bytes take effect at once, so only the receive side can be purged.
    void purge_receive() { rx_.clear(); }

    kavrel_emu_ftdi_config config{};
    std::string description;
    std::vector<uint8_t> written;  // every byte the port accepted, in order
    uint32_t resets = 0;
    uint32_t writes = 0;
    uint32_t reads = 0;

    kavrel_emu_ftdi_port state() const;

private:
    void enter_reset_state();
    void drive(uint8_t latch) override;
    void set_outputs(uint8_t latch, uint8_t direction) override;
    uint8_t latch() const override { return latch_; }
    uint8_t levels() const override;
    void queue(uint8_t byte) override;
    uint8_t driven() const;

    PinDevice* device_ = nullptr;
    std::unique_ptr<PortMode> mode_;
    uint8_t mode_value_ = kModeReset;
    uint8_t direction_ = 0;  // 1 = output; none in reset mode
    uint8_t latch_ = 0xFF;
    std::deque<uint8_t> rx_;
    bool open_ = false;
    bool keep_samples_ = true;
};

}  // namespace kavrel::emu
