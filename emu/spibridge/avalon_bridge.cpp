/*
 * Turns an incoming byte stream into bus reads and writes and queues the encoded answers. On the
 * way in, receive removes idle fill and bridge escapes, packet_byte removes the packet framing,
 * and payload_byte gathers the request and runs it at its last byte. Answers are wrapped in the
 * opposite order, framed by answer and then escaped by send, and wait in out_ until transmit takes
 * them one byte at a time. The decoder flags carry over between calls, so a request may arrive in
 * any number of bursts.
 */
#include "emu/spibridge/avalon_bridge.h"

#include <algorithm>

#include "emu/core/bytes.h"

namespace kavrel::emu {

namespace {

constexpr uint8_t kIdle = 0x4A;
constexpr uint8_t kBridgeEscape = 0x4D;
constexpr uint8_t kStart = 0x7A;
constexpr uint8_t kEnd = 0x7B;
constexpr uint8_t kChannel = 0x7C;
constexpr uint8_t kPacketEscape = 0x7D;
constexpr uint8_t kFlip = 0x20;

constexpr uint8_t kWrite = 0x04;
constexpr uint8_t kRead = 0x14;
constexpr uint8_t kAnswerFlag = 0x80;
constexpr size_t kHeaderBytes = 8;
constexpr size_t kMaxData = 0xFFFF;

// Callers check for all eight header bytes first: code at 0, count at 2 and 3, address at 4 to 7.
uint16_t count_of(const std::vector<uint8_t>& h) { return static_cast<uint16_t>(h[2] << 8 | h[3]); }

uint32_t address_of(const std::vector<uint8_t>& h) { return load_be32(std::span(h).subspan(4, 4)); }

}  // namespace

void AvalonBridge::receive(uint8_t byte) {
    if (bridge_escape_) {
        bridge_escape_ = false;
        // An unescaped byte skips the idle test, so 4D 6A delivers 4A to the packet layer.
        packet_byte(static_cast<uint8_t>(byte ^ kFlip));
    } else if (byte == kBridgeEscape) {
        bridge_escape_ = true;
    } else if (byte != kIdle) {
        packet_byte(byte);
    }
}

uint8_t AvalonBridge::transmit() {
    if (out_.empty()) return kIdle;
    const uint8_t b = out_.front();
    out_.pop_front();
    return b;
}

// Outside a packet everything but its start is ignored; a new start drops
// an unfinished packet.
void AvalonBridge::packet_byte(uint8_t byte) {
    if (!in_packet_ && byte != kStart) return;
    // Tested before the markers, so 7D 5A yields a plain 7A and does not start a packet.
    if (packet_escape_) {
        packet_escape_ = false;
        byte ^= kFlip;
    } else {
        switch (byte) {
            case kStart:
                in_packet_ = true;
                channel_next_ = last_next_ = false;
                request_.clear();
                return;
            // The end marker comes before the last payload byte, so the packet stays open until
            // that byte is decoded.
            case kEnd: last_next_ = true; return;
            case kChannel: channel_next_ = true; return;
            case kPacketEscape: packet_escape_ = true; return;
            default: break;
        }
    }
    if (channel_next_) {
        channel_next_ = false;  // one channel only: the number does not matter
        return;
    }
    payload_byte(byte);
}

void AvalonBridge::payload_byte(uint8_t byte) {
    if (request_.size() < kHeaderBytes + kMaxData) request_.push_back(byte);
    if (!last_next_) return;
    in_packet_ = false;
    // A transaction that the fault swallows is not executed either.
    if (request_.size() >= kHeaderBytes && !faults_.fails("spi_idle")) execute();
}

void AvalonBridge::execute() {
    const uint8_t code = request_[0];
    const uint16_t count = count_of(request_);
    const uint32_t address = address_of(request_);
    if (code == kRead) {
        if (count == 0) return;  // an answer cannot be an empty packet
        std::vector<uint8_t> data(count);
        bus_.read(address, data);
        answer(data);
        return;
    }
    if (code == kWrite) {
        const auto data = std::span<const uint8_t>(request_).subspan(kHeaderBytes);
        // The shorter of the two wins: a count of 4 with 3 data bytes stores 3 and answers 3.
        const auto stored = static_cast<uint16_t>(std::min<size_t>(count, data.size()));
        bus_.write(address, data.first(stored));
        const uint8_t response[] = {kWrite | kAnswerFlag, 0, static_cast<uint8_t>(stored >> 8),
                                    static_cast<uint8_t>(stored)};
        answer(response);
        return;
    }
    const uint8_t no_transaction[] = {static_cast<uint8_t>(code | kAnswerFlag), 0, 0, 0};
    answer(no_transaction);
}

void AvalonBridge::answer(std::span<const uint8_t> response) {
    // Queued directly, because send would escape the idle bytes into data.
    for (int i = 0; i < kAnswerDelay; ++i) out_.push_back(kIdle);
    send(kStart);
    for (size_t i = 0; i < response.size(); ++i) {
        // A final 7B goes out as 7B 7D 5B: the marker, then the escaped byte.
        if (i + 1 == response.size()) send(kEnd);
        const uint8_t b = response[i];
        if (b >= kStart && b <= kPacketEscape) {
            send(kPacketEscape);
            send(static_cast<uint8_t>(b ^ kFlip));
        } else {
            send(b);
        }
    }
}

void AvalonBridge::send(uint8_t byte) {
    if (byte == kIdle || byte == kBridgeEscape) {
        out_.push_back(kBridgeEscape);
        out_.push_back(static_cast<uint8_t>(byte ^ kFlip));
    } else {
        out_.push_back(byte);
    }
}

}  // namespace kavrel::emu
