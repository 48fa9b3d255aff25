// Real backend: FTDI chips through libftdi1, each port of a multi-port chip
// listed and opened as a device of its own.
#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <deque>
#include <string>
#include <utility>

#include "platform/ftdi/chip_naming.h"
#include "platform/ftdi/port.h"
#include "platform/trace.h"
#include "platform/usb/libusb_endpoints.h"

namespace kavrel::ftdi {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultTimeoutMs = 1000;
// In synchronous bit-bang every byte written comes back; the chip stops
// when its receive buffer is full, so writes go out in pieces smaller than
// that buffer and what came back is collected after each piece.
constexpr size_t kSyncPiece = 1024;
constexpr size_t kPullSize = 4096;

// One libftdi context for listing, made on first use; none when USB cannot
// start on this machine, which simply lists no chip.
ftdi_context* lister() {
    static ftdi_context* ctx = ftdi_new();
    return ctx;
}

// The status of a libftdi1 call; a failure is traced with libftdi1's reason.
FT_STATUS checked(ftdi_context* ctx, const char* call, int r) {
    if (r >= 0) return FT_OK;
    platform::trace_failure("kavrel_ftdi", call, ftdi_get_error_string(ctx));
    return FT_IO_ERROR;
}

// One libftdi1 call on the port's context, by name for the trace.
#define KAVREL_FTDI_CALL(function, ...) checked(ctx_, #function, function(ctx_ __VA_OPT__(, ) __VA_ARGS__))

int as_int(size_t n) { return static_cast<int>(std::min<size_t>(n, INT_MAX)); }

// libusb takes 0 as "wait for ever"; no call of this layer may do that.
int usb_timeout(DWORD ms) { return static_cast<int>(std::clamp<DWORD>(ms, 1, INT_MAX)); }

class LibftdiPort final : public Port {
public:
    LibftdiPort(ftdi_context* ctx, DWORD chip) : ctx_(ctx), chip_(chip) {
        ctx_->usb_read_timeout = kDefaultTimeoutMs;
        ctx_->usb_write_timeout = kDefaultTimeoutMs;
    }
    ~LibftdiPort() override {
        ftdi_usb_close(ctx_);
        ftdi_free(ctx_);
    }

    FT_STATUS reset() override {
        pending_.clear();
        return KAVREL_FTDI_CALL(ftdi_usb_reset);
    }
    FT_STATUS set_usb_parameters(DWORD in_size, DWORD out_size) override {
        if (const FT_STATUS s = KAVREL_FTDI_CALL(ftdi_read_data_set_chunksize, in_size); s != FT_OK) return s;
        return KAVREL_FTDI_CALL(ftdi_write_data_set_chunksize, out_size);
    }
    FT_STATUS set_chars(UCHAR event, UCHAR event_enable, UCHAR error, UCHAR error_enable) override {
        if (const FT_STATUS s = KAVREL_FTDI_CALL(ftdi_set_event_char, event, event_enable); s != FT_OK) return s;
        return KAVREL_FTDI_CALL(ftdi_set_error_char, error, error_enable);
    }
    FT_STATUS set_timeouts(DWORD read_ms, DWORD write_ms) override {
        read_timeout_ms_ = read_ms;
        ctx_->usb_read_timeout = usb_timeout(read_ms);
        ctx_->usb_write_timeout = usb_timeout(write_ms);
        return FT_OK;
    }
    FT_STATUS set_latency(UCHAR ms) override { return KAVREL_FTDI_CALL(ftdi_set_latency_timer, ms); }
    FT_STATUS purge(bool rx, bool tx) override {
        FT_STATUS s = FT_OK;
        if (rx) {
            pending_.clear();
            s = KAVREL_FTDI_CALL(ftdi_tciflush);
        }
        if (tx && s == FT_OK) s = KAVREL_FTDI_CALL(ftdi_tcoflush);
        return s;
    }
    FT_STATUS set_baud_rate(DWORD rate) override {
        // In a bit mode libftdi1 asks the chip for four times the rate it is
        // given; the chip is to get the rate as asked.
        if (mode_ != BITMODE_RESET) rate = std::max<DWORD>(1, rate / 4);
        const int r = ftdi_set_baudrate(ctx_, as_int(rate));
        return r == -1 ? FT_STATUS{FT_INVALID_BAUD_RATE} : checked(ctx_, "ftdi_set_baudrate", r);
    }
    FT_STATUS set_bit_mode(UCHAR mask, UCHAR mode) override {
        if (!chip_has_mode(mode)) return FT_INVALID_PARAMETER;
        const FT_STATUS s = KAVREL_FTDI_CALL(ftdi_set_bitmode, mask, mode);
        if (s == FT_OK) mode_ = mode;
        return s;
    }
    FT_STATUS get_bit_mode(UCHAR& pins) override { return KAVREL_FTDI_CALL(ftdi_read_pins, &pins); }
    FT_STATUS queue_status(DWORD& waiting) override {
        const FT_STATUS pulled = pull();
        const FT_STATUS s = pulled != FT_OK ? pulled : receive_failure();
        waiting = static_cast<DWORD>(std::min<size_t>(pending_.size(), UINT32_MAX));
        return s;
    }
    FT_STATUS read(std::span<uint8_t> out, DWORD& got) override {
        size_t n = take(out);
        if (const FT_STATUS s = receive_failure(); s != FT_OK) {
            got = static_cast<DWORD>(n);
            return s;
        }
        const auto deadline = Clock::now() + std::chrono::milliseconds(read_timeout_ms_);
        // Each USB read returns within the latency time, data or not.
        while (n < out.size()) {
            const int r = ftdi_read_data(ctx_, out.data() + n, as_int(out.size() - n));
            if (r < 0) {
                checked(ctx_, "ftdi_read_data", r);
                got = static_cast<DWORD>(n);
                return FT_IO_ERROR;
            }
            n += static_cast<size_t>(r);
            if (Clock::now() >= deadline) break;
        }
        got = static_cast<DWORD>(n);
        return FT_OK;
    }
    FT_STATUS write(std::span<const uint8_t> data, DWORD& written) override {
        const size_t piece = mode_ == BITMODE_SYNCBB ? kSyncPiece : data.size();
        size_t n = 0;
        while (n < data.size()) {
            const size_t want = std::min(piece, data.size() - n);
            const int r = ftdi_write_data(ctx_, data.data() + n, as_int(want));
            if (r < 0) {
                checked(ctx_, "ftdi_write_data", r);
                written = static_cast<DWORD>(n);
                return FT_IO_ERROR;
            }
            n += static_cast<size_t>(r);
            if (static_cast<size_t>(r) < want) break;
            // The samples of a failed pull are lost: the next read says so.
            if (mode_ == BITMODE_SYNCBB && pull() != FT_OK) {
                receive_failed_ = true;
                break;
            }
        }
        written = static_cast<DWORD>(n);
        return FT_OK;
    }

private:
    // Moves what the chip has sent into the host-side queue.
    FT_STATUS pull() {
        uint8_t buffer[kPullSize];
        const int r = ftdi_read_data(ctx_, buffer, sizeof buffer);
        if (r < 0) return checked(ctx_, "ftdi_read_data", r);
        pending_.insert(pending_.end(), buffer, buffer + r);
        return FT_OK;
    }
    FT_STATUS receive_failure() { return std::exchange(receive_failed_, false) ? FT_IO_ERROR : FT_OK; }
    size_t take(std::span<uint8_t> out) {
        const size_t n = std::min(out.size(), pending_.size());
        std::copy_n(pending_.begin(), n, out.begin());
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }

    // The FT4232H has bit-bang, the serial engine and synchronous bit-bang
    // only; other chips are left to refuse what they lack themselves.
    bool chip_has_mode(UCHAR mode) const {
        return chip_ != FT_DEVICE_4232H || mode == BITMODE_RESET || mode == BITMODE_BITBANG ||
               mode == BITMODE_MPSSE || mode == BITMODE_SYNCBB;
    }

    ftdi_context* ctx_;
    DWORD chip_;
    std::deque<uint8_t> pending_;
    DWORD read_timeout_ms_ = kDefaultTimeoutMs;
    UCHAR mode_ = BITMODE_RESET;
    bool receive_failed_ = false;
};

class LibftdiEntry final : public PortEntry {
public:
    LibftdiEntry(libusb_device* device, int port, PortIdentity identity)
        : device_(libusb_ref_device(device)), port_(port), identity_(std::move(identity)) {}
    ~LibftdiEntry() override { libusb_unref_device(device_); }
    const PortIdentity& identity() const override { return identity_; }
    std::unique_ptr<Port> open() override {
        ftdi_context* ctx = ftdi_new();
        if (!ctx) return nullptr;
        if (ftdi_set_interface(ctx, static_cast<ftdi_interface>(INTERFACE_A + port_)) < 0 ||
            ftdi_usb_open_dev(ctx, device_) < 0 || ftdi_set_bitmode(ctx, 0, BITMODE_RESET) < 0) {
            platform::trace_failure("kavrel_ftdi", "opening the port", ftdi_get_error_string(ctx));
            ftdi_free(ctx);
            return nullptr;
        }
        return std::make_unique<LibftdiPort>(ctx, identity_.type);
    }

private:
    libusb_device* device_;
    int port_;
    PortIdentity identity_;
};

}  // namespace

void list_libftdi_ports(PortList& out) {
    ftdi_context* ctx = lister();
    if (!ctx) return;
    ftdi_device_list* devices = nullptr;
    if (ftdi_usb_find_all(ctx, &devices, 0, 0) > 0) {
        // libusb lists the newest chip first; bus and address order keeps
        // the ports' positions stable from one listing to the next.
        std::vector<libusb_device*> chips;
        for (ftdi_device_list* d = devices; d; d = d->next) chips.push_back(d->dev);
        std::ranges::sort(chips, {}, usb::bus_order);
        for (libusb_device* dev : chips) {
            libusb_device_descriptor descriptor{};
            if (libusb_get_device_descriptor(dev, &descriptor) != 0) continue;
            const ChipKind chip = chip_of_release(descriptor.bcdDevice);
            // A chip whose strings cannot be read is listed without them.
            char description[128] = {}, serial[128] = {};
            ftdi_usb_get_strings(ctx, dev, nullptr, 0, description, sizeof description, serial, sizeof serial);
            const unsigned bus = libusb_get_bus_number(dev);
            const unsigned address = libusb_get_device_address(dev);
            // The bus address is part of the key: a chip plugged in again is
            // a new device, with new handles, as a port's open state belongs
            // to the chip it was opened on.
            const std::string chip_key = "ftdi:" + std::string(serial) + "@" + std::to_string(bus) + "." +
                                         std::to_string(address);
            for (int p = 0; p < chip.ports; ++p) {
                PortIdentity id;
                id.key = chip_key + ":" + std::to_string(p);
                id.serial = port_serial(serial, p, chip.ports);
                id.description = port_description(description, p, chip.ports);
                id.type = chip.type;
                id.id = static_cast<DWORD>(descriptor.idVendor) << 16 | descriptor.idProduct;
                id.location = bus << 12 | address << 4 | static_cast<unsigned>(p + 1);
                id.high_speed = chip.high_speed;
                out.push_back(std::make_shared<LibftdiEntry>(dev, p, std::move(id)));
            }
        }
    }
    ftdi_list_free(&devices);
}

#undef KAVREL_FTDI_CALL

}  // namespace kavrel::ftdi
