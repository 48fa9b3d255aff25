// The board's FTDI bridge as libftdi1 meets it: an FT4232H (0403:6011,
// bcdDevice 0x0800) with four interfaces A-D, each a bulk IN and a bulk OUT
// endpoint of 512-byte packets. FTDI's vendor requests and the bulk IN
// packets, each led by two modem-status bytes, are answered as the chip
// does, through the quad-bridge model.
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <utility>
#include <cerrno>
#include <cmath>
#include <vector>

#include "emu/bridge/bridge.h"
#include "emu/core/registry.h"
#include "emu/transport/ftdi_transport.h"
#include "emu/usbfs/functions.h"

namespace kavrel::emu::usbfs {

namespace {

namespace vt = kavrel::emu::transport;

constexpr int kPorts = 4;
constexpr size_t kPacket = 512;
constexpr size_t kStatusBytes = 2;
// Modem status as an idle port reports it: the low nibble set as the chip
// sets it, and the transmitter empty.
constexpr uint8_t kModemStatus[kStatusBytes] = {0x01, 0x60};

enum Request : uint8_t {
    kReset = 0x00,
    kModemControl = 0x01,
    kFlowControl = 0x02,
    kBaudRate = 0x03,
    kData = 0x04,
    kPollModemStatus = 0x05,
    kEventChar = 0x06,
    kErrorChar = 0x07,
    kSetLatency = 0x09,
    kGetLatency = 0x0A,
    kBitMode = 0x0B,
    kReadPins = 0x0C,
};
constexpr uint16_t kResetPort = 0;
constexpr uint16_t kPurgeToChip = 1;   // data on its way from the host
constexpr uint16_t kPurgeToHost = 2;   // data the chip holds for the host

// The baud rate a divisor of an H-series chip gives: a 14-bit divisor with
// three fractional bits, of 3 MHz, or of 12 MHz with bit 17 set.
uint32_t baud_of_divisor(uint16_t value, uint16_t index) {
    const uint32_t encoded = value | static_cast<uint32_t>(index & 0xFF00) << 8;
    const double base = (encoded & 0x20000) ? 12e6 : 3e6;
    const uint32_t whole = encoded & 0x3FFF;
    static constexpr int kEighths[8] = {0, 4, 2, 1, 3, 5, 6, 7};  // fraction code -> eighths
    const int eighths = kEighths[(encoded >> 14) & 7];
    double divisor = whole + eighths / 8.0;
    if (whole == 0 && eighths == 0) divisor = 1;
    else if (whole == 1 && eighths == 0) divisor = 1.5;
    return static_cast<uint32_t>(std::lround(base / divisor));
}

class Ft4232hFunction final : public UsbFunction {
public:
    explicit Ft4232hFunction(int board) : board_(board) {}

    std::vector<uint8_t> descriptors() const override {
        auto d = device_descriptor(0x0200, 64, 0x0403, 0x6011, 0x0800, 1, 2, 3);
        std::vector<std::vector<EndpointDescriptor>> interfaces;
        for (int p = 0; p < kPorts; ++p) {
            const auto n = static_cast<uint8_t>(2 * p);
            interfaces.push_back({{static_cast<uint8_t>(0x81 + n), kPacket}, {static_cast<uint8_t>(0x02 + n), kPacket}});
        }
        const auto c = configuration(interfaces, false);
        d.insert(d.end(), c.begin(), c.end());
        return d;
    }
    std::optional<std::string> string(uint8_t index) const override {
        if (index == 1) return "FTDI";
        if (index == 2) return "KAVREL72";
        if (index == 3) {
            const Board* b = find(board_);
            return b ? std::optional<std::string>(b->serial) : std::nullopt;
        }
        return std::nullopt;
    }
    // No scatter-gather: libusb splits long transfers into 16 KiB URBs.
    uint32_t capabilities() const override {
        return USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM;
    }
    const char* speed() const override { return "480"; }
    bool present() const override { return find_present(board_) != nullptr; }
    bool claim(int interface) override {
        if (!vt::ftdi_open(board_, interface)) return false;
        just_opened_[static_cast<size_t>(interface)] = true;
        return true;
    }
    void release(int interface) override { vt::ftdi_close(board_, interface); }

    Completion control(const Setup& s, std::span<uint8_t> data) override {
        const int port = (s.index & 0xFF) - 1;
        if (port < 0 || port >= kPorts) return {-EPIPE, 0};
        // libftdi1 resets a port as part of opening it; the port is in its
        // reset state already, and the reset is not one the host asked for.
        const bool opening = std::exchange(just_opened_[static_cast<size_t>(port)], false);
        if (opening && s.request == kReset && s.value == kResetPort) return {0, 0};
        const bool ok = request(port, s, data);
        return ok ? Completion{0, s.in() ? data.size() : 0} : Completion{-EPIPE, 0};
    }

    Completion bulk_out(uint8_t endpoint, std::span<const uint8_t> data) override {
        const int port = (endpoint - 0x02) / 2;
        size_t written = 0;
        if (!vt::ftdi_write(board_, port, data, written)) return {-EPROTO, 0};
        return {0, written};
    }

    // What the port holds goes out at once, in packets; an empty port sends
    // its status bytes alone when the latency timer runs out.
    std::optional<Completion> bulk_in(uint8_t endpoint, std::span<uint8_t> out, Clock::time_point submitted,
                                      bool) override {
        const int port = (endpoint - 0x81) / 2;
        BridgePort* p = bridge_port(port);
        if (!p) return Completion{-EPROTO, 0};
        const size_t packets = (out.size() + kPacket - 1) / kPacket;
        const size_t room = out.size() > packets * kStatusBytes ? out.size() - packets * kStatusBytes : 0;
        const size_t want = std::min(p->queued(), room);
        if (want == 0) {
            const auto latency = std::chrono::milliseconds(std::max<int>(1, p->config.latency_ms));
            if (Clock::now() - submitted < latency) return std::nullopt;
            if (out.size() < kStatusBytes) return Completion{-EOVERFLOW, 0};
            // A transfer that faults strike, though no byte reaches the port's reads.
            Board* b = find_present(board_);
            if (!b || !b->transfer({"ftdi_read"})) return Completion{-EPROTO, 0};
            std::copy_n(kModemStatus, kStatusBytes, out.begin());
            return Completion{0, kStatusBytes};
        }
        std::vector<uint8_t> bytes(want);
        size_t got = 0;
        if (!vt::ftdi_read(board_, port, bytes, got)) return Completion{-EPROTO, 0};
        // A read cut short by a fault loses the rest, as bytes lost on the way.
        if (got < want) {
            std::vector<uint8_t> lost(want - got);
            p->read(lost);
        }
        size_t at = 0;
        size_t from = 0;
        do {
            std::copy_n(kModemStatus, kStatusBytes, out.begin() + static_cast<std::ptrdiff_t>(at));
            at += kStatusBytes;
            const size_t n = std::min(got - from, kPacket - kStatusBytes);
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), n,
                        out.begin() + static_cast<std::ptrdiff_t>(at));
            at += n;
            from += n;
        } while (from < got);
        return Completion{0, at};
    }
    bool reset() override { return true; }

private:
    BridgePort* bridge_port(int port) const {
        Board* b = find_present(board_);
        Bridge* bridge = b ? b->model<Bridge>() : nullptr;
        return bridge ? bridge->port(port) : nullptr;
    }

    template <class F>
    bool configure(int port, F&& change) {
        return vt::ftdi_configure(board_, port, std::function<void(kavrel_emu_ftdi_config&)>(change));
    }

    bool answer(std::span<uint8_t> data, std::initializer_list<uint8_t> bytes) {
        if (data.size() < bytes.size()) return false;
        std::copy(bytes.begin(), bytes.end(), data.begin());
        return true;
    }

    bool request(int port, const Setup& s, std::span<uint8_t> data) {
        const uint8_t low = static_cast<uint8_t>(s.value);
        const bool enable = (s.value & 0x100) != 0;
        switch (s.request) {
        case kReset:
            if (s.value == kResetPort) return vt::ftdi_reset(board_, port);
            if (s.value == kPurgeToChip) return vt::ftdi_purge(board_, port, false, true);
            if (s.value == kPurgeToHost) return vt::ftdi_purge(board_, port, true, false);
            return false;
        case kModemControl:
        case kFlowControl:
        case kData:
            return configure(port, [](kavrel_emu_ftdi_config&) {});
        case kBaudRate: {
            const uint32_t rate = baud_of_divisor(s.value, s.index);
            return configure(port, [rate](kavrel_emu_ftdi_config& c) { c.baud_rate = rate; });
        }
        case kPollModemStatus:
            return answer(data, {kModemStatus[0], kModemStatus[1]});
        case kEventChar:
            return configure(port, [&](kavrel_emu_ftdi_config& c) {
                c.event_char = low;
                c.event_enable = enable;
            });
        case kErrorChar:
            return configure(port, [&](kavrel_emu_ftdi_config& c) {
                c.error_char = low;
                c.error_enable = enable;
            });
        case kSetLatency:
            return configure(port, [&](kavrel_emu_ftdi_config& c) { c.latency_ms = low; });
        case kGetLatency: {
            const BridgePort* p = bridge_port(port);
            return p && answer(data, {p->config.latency_ms});
        }
        case kBitMode:
            return vt::ftdi_set_bit_mode(board_, port, low, static_cast<uint8_t>(s.value >> 8));
        case kReadPins: {
            uint8_t pins = 0;
            return vt::ftdi_pins(board_, port, pins) && answer(data, {pins});
        }
        default:
            return false;
        }
    }

    int board_;
    std::array<bool, kPorts> just_opened_{};
};

}  // namespace

std::unique_ptr<UsbFunction> make_ft4232h_function(int board) { return std::make_unique<Ft4232hFunction>(board); }

}  // namespace kavrel::emu::usbfs
