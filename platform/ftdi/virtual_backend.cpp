// Virtual backend: the bridge ports of the plugged virtual boards.
#include <algorithm>
#include <string>

#include "emu/transport/ftdi_transport.h"
#include "platform/ftdi/port.h"

namespace kavrel::ftdi {

namespace {

namespace vt = kavrel::emu::transport;

// The virtual bridge presents itself as a four-port high-speed chip.
constexpr DWORD kVirtualId = 0x0403u << 16 | 0x6011u;

// A transfer fails when the board is gone or an injected fault strikes: to
// the host both are a failed USB transfer.
FT_STATUS reached(bool ok) { return ok ? FT_OK : FT_IO_ERROR; }

// Saturates instead of wrapping: a count of 2^32 + 5 would become 5 in 32 bits, but is reported as
// 4294967295.
DWORD clamp_count(size_t n) { return static_cast<DWORD>(std::min<size_t>(n, UINT32_MAX)); }

// Holds no queue or settings of its own, only the board and port numbers that each call passes to
// the transport. An object may therefore outlive its board; calls then report a failed transfer.
class VirtualPort final : public Port {
public:
    VirtualPort(int board, int port) : board_(board), port_(port) {}
    // Balances the ftdi_open made in VirtualEntry::open, which creates this object only after that
    // call succeeded. Dropping the object is what closes the port, as HandleTable::close does.
    ~VirtualPort() override { vt::ftdi_close(board_, port_); }

    FT_STATUS reset() override { return reached(vt::ftdi_reset(board_, port_)); }
    FT_STATUS set_usb_parameters(DWORD in_size, DWORD out_size) override {
        return configure([&](kavrel_emu_ftdi_config& c) {
            c.in_transfer_size = in_size;
            c.out_transfer_size = out_size;
        });
    }
    FT_STATUS set_chars(UCHAR event, UCHAR event_enable, UCHAR error, UCHAR error_enable) override {
        return configure([&](kavrel_emu_ftdi_config& c) {
            c.event_char = event;
            c.event_enable = event_enable;
            c.error_char = error;
            c.error_enable = error_enable;
        });
    }
    FT_STATUS set_timeouts(DWORD read_ms, DWORD write_ms) override {
        return configure([&](kavrel_emu_ftdi_config& c) {
            c.read_timeout_ms = read_ms;
            c.write_timeout_ms = write_ms;
        });
    }
    FT_STATUS set_latency(UCHAR ms) override {
        return configure([&](kavrel_emu_ftdi_config& c) { c.latency_ms = ms; });
    }
    FT_STATUS purge(bool rx, bool tx) override { return reached(vt::ftdi_purge(board_, port_, rx, tx)); }
    FT_STATUS set_baud_rate(DWORD rate) override {
        return configure([&](kavrel_emu_ftdi_config& c) { c.baud_rate = rate; });
    }
    FT_STATUS set_bit_mode(UCHAR mask, UCHAR mode) override {
        // Tested before the board is contacted, so an unsupported mode is a parameter error and
        // not a transfer failure, whatever state the board is in.
        if (!vt::ftdi_offers_mode(mode)) return FT_INVALID_PARAMETER;
        return reached(vt::ftdi_set_bit_mode(board_, port_, mask, mode));
    }
    FT_STATUS get_bit_mode(UCHAR& pins) override { return reached(vt::ftdi_pins(board_, port_, pins)); }
    FT_STATUS queue_status(DWORD& waiting) override {
        // Starting from 0 gives the caller a defined count even if the transport fails without
        // setting it. The count is stored before the status is formed, so both are delivered on
        // failure too; read and write follow the same pattern.
        size_t n = 0;
        const bool ok = vt::ftdi_queue_status(board_, port_, n);
        waiting = clamp_count(n);
        return reached(ok);
    }
    // The board answers at once: what the queue cannot supply is a time-out
    // reported without sleeping.
    FT_STATUS read(std::span<uint8_t> out, DWORD& got) override {
        size_t n = 0;
        const bool ok = vt::ftdi_read(board_, port_, out, n);
        got = clamp_count(n);
        return reached(ok);
    }
    FT_STATUS write(std::span<const uint8_t> data, DWORD& written) override {
        size_t n = 0;
        const bool ok = vt::ftdi_write(board_, port_, data, n);
        written = clamp_count(n);
        return reached(ok);
    }

private:
    // The setters share this path: each passes a change that assigns only its own fields of the
    // configuration, and the transport's result becomes the status.
    template <class F>
    FT_STATUS configure(F&& change) {
        return reached(vt::ftdi_configure(board_, port_, change));
    }

    int board_;
    int port_;
};

class VirtualEntry final : public PortEntry {
public:
    explicit VirtualEntry(const vt::FtdiPort& p) : board_(p.board), port_(p.port) {
        // The "emu:" prefix keeps these keys apart from the "ftdi:" keys of real chips in the
        // shared handle table. Only board and port numbers follow, so a board listed again under
        // the same number gets its former handles back.
        identity_.key = "emu:" + std::to_string(p.board) + ":" + std::to_string(p.port);
        identity_.serial = p.serial;
        identity_.description = p.description;
        identity_.type = FT_DEVICE_4232H;
        identity_.id = kVirtualId;
        // The board number sits above the low byte and the port counts from 1: board 2, port 0
        // gives 0x201.
        identity_.location = static_cast<DWORD>(p.board) << 8 | static_cast<DWORD>(p.port + 1);
        identity_.high_speed = true;
    }
    const PortIdentity& identity() const override { return identity_; }
    std::unique_ptr<Port> open() override {
        // A null result becomes FT_DEVICE_NOT_OPENED in HandleTable::use.
        if (!vt::ftdi_open(board_, port_)) return nullptr;
        return std::make_unique<VirtualPort>(board_, port_);
    }

private:
    int board_;
    int port_;
    PortIdentity identity_;
};

}  // namespace

// Appends without clearing, so the ports already in the list keep their positions.
void list_virtual_ports(PortList& out) {
    for (const auto& p : vt::ftdi_ports()) out.push_back(std::make_shared<VirtualEntry>(p));
}

}  // namespace kavrel::ftdi
