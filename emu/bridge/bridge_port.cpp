#include "emu/bridge/bridge_port.h"

#include <algorithm>

namespace kavrel::emu {

namespace {
// FTDI's defaults after opening a port, and ours for the time-outs: no call
// may wait for ever.
constexpr kavrel_emu_ftdi_config kDefaultConfig{9600, 1000, 1000, 4096, 4096, 16, 0, 0, 0, 0};
}  // namespace

void BridgePort::attach(PinDevice* device) {
    device_ = device;
    if (device_) device_->pins_driven(driven());
}

void BridgePort::enter_reset_state() {
    config = kDefaultConfig;
    rx_.clear();
    mode_ = make_port_mode(kModeReset);
    mode_value_ = kModeReset;
    direction_ = 0;
    latch_ = 0xFF;
    if (device_) device_->pins_driven(driven());
}

void BridgePort::reset() {
    ++resets;
    rx_.clear();
    config.event_char = config.event_enable = config.error_char = config.error_enable = 0;
}

bool BridgePort::set_bit_mode(uint8_t mask, uint8_t mode) {
    auto next = make_port_mode(mode);
    if (!next) return false;
    mode_ = std::move(next);
    mode_value_ = mode;
    direction_ = mode == kModeReset ? 0 : mask;
    // Back in the default mode the outputs are released, so the next mode
    // starts from all pins high whatever an earlier mode left.
    if (mode == kModeReset) latch_ = 0xFF;
    if (device_) device_->pins_driven(driven());
    return true;
}

size_t BridgePort::read(std::span<uint8_t> out) {
    ++reads;
    const size_t n = std::min(out.size(), rx_.size());
    std::copy_n(rx_.begin(), n, out.begin());
    rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

void BridgePort::write(std::span<const uint8_t> bytes, bool keep_samples) {
    ++writes;
    written.insert(written.end(), bytes.begin(), bytes.end());
    keep_samples_ = keep_samples;
    mode_->write(*this, bytes);
    keep_samples_ = true;
}

kavrel_emu_ftdi_port BridgePort::state() const {
    kavrel_emu_ftdi_port s{};
    s.open = open_;
    s.mode = mode_value_;
    s.direction = direction_;
    s.pins = levels();
    s.queued = static_cast<uint32_t>(rx_.size());
    s.resets = resets;
    s.writes = writes;
    s.reads = reads;
    s.config = config;
    return s;
}

void BridgePort::drive(uint8_t latch) {
    latch_ = latch;
    if (device_) device_->pins_driven(driven());
}

void BridgePort::set_outputs(uint8_t latch, uint8_t direction) {
    latch_ = latch;
    direction_ = direction;
    if (device_) device_->pins_driven(driven());
}

// Pins the bridge does not drive are pulled high.
uint8_t BridgePort::driven() const { return static_cast<uint8_t>((latch_ & direction_) | ~direction_); }

uint8_t BridgePort::levels() const {
    const uint8_t sensed = device_ ? device_->pins_sensed() : 0xFF;
    return static_cast<uint8_t>((latch_ & direction_) | (sensed & ~direction_));
}

void BridgePort::queue(uint8_t byte) {
    if (keep_samples_) rx_.push_back(byte);
}

}  // namespace kavrel::emu
