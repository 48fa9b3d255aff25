// The FPGA's SPI-slave-to-bus bridge at byte level, whatever clocks the
// bytes (bit-bang pins, the serial engine): every byte in is decoded through
// the bridge's idle/escape layer and the bytes-to-packets layer into bus
// transactions, and every byte out is the next byte of an answer or idle
// fill. The byte stream runs on across select pulses, as the bridge's own.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "emu/core/faults.h"
#include "emu/spibridge/bus.h"

namespace kavrel::emu {

class AvalonBridge {
public:
    // Idle bytes between the last byte of a request and its answer.
    static constexpr int kAnswerDelay = 2;

    AvalonBridge(Bus& bus, Faults& faults) : bus_(bus), faults_(faults) {}

    void receive(uint8_t byte);
    uint8_t transmit();

private:
    void packet_byte(uint8_t byte);
    void payload_byte(uint8_t byte);
    void execute();
    void answer(std::span<const uint8_t> response);
    void send(uint8_t byte);

    Bus& bus_;
    Faults& faults_;

    bool bridge_escape_ = false;
    bool in_packet_ = false;
    bool packet_escape_ = false;
    bool channel_next_ = false;
    bool last_next_ = false;
    std::vector<uint8_t> request_;
    std::deque<uint8_t> out_;
};

}  // namespace kavrel::emu
