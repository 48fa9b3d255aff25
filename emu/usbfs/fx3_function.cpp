// The FX3 as libusb meets it: 04B4:00F3, one vendor interface with a bulk
// OUT and a bulk IN endpoint. Vendor requests and bulk traffic go to the
// FX3 model through the same calls as the virtual backend's.
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "emu/core/registry.h"
#include "emu/transport/fx3_transport.h"
#include "emu/usbfs/functions.h"

namespace kavrel::emu::usbfs {

namespace {

namespace vt = kavrel::emu::transport;

constexpr uint8_t kBulkOut = vt::kFx3BulkOut;
constexpr uint8_t kBulkIn = vt::kFx3BulkIn;

class Fx3Function final : public UsbFunction {
public:
    Fx3Function(int board, Fx3Shape shape) : board_(board), shape_(shape) {}

    std::vector<uint8_t> descriptors() const override {
        const bool super_speed = !shape_.usb2;
        auto d = device_descriptor(super_speed ? 0x0300 : 0x0210, super_speed ? 9 : 64, 0x04B4, 0x00F3, 0x0100, 1, 2, 0);
        const uint16_t packet = super_speed ? 1024 : 512;
        std::vector<EndpointDescriptor> endpoints{{kBulkOut, packet}};
        if (!shape_.no_bulk_in) endpoints.push_back({kBulkIn, packet});
        const auto c = configuration({endpoints}, super_speed);
        d.insert(d.end(), c.begin(), c.end());
        return d;
    }
    std::optional<std::string> string(uint8_t index) const override {
        if (index == 1) return "Cypress";
        if (index == 2) return "FX3";
        return std::nullopt;
    }
    // Scatter-gather: libusb hands every transfer over as one URB.
    uint32_t capabilities() const override {
        return USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
               USBDEVFS_CAP_BULK_SCATTER_GATHER;
    }
    const char* speed() const override { return shape_.usb2 ? "480" : "5000"; }
    bool present() const override { return vt::fx3_present(board_); }
    bool claim(int) override { return true; }
    void release(int) override {}

    Completion control(const Setup& s, std::span<uint8_t> data) override {
        size_t moved = 0;
        if (!vt::fx3_control(board_, {s.request_type, s.request, s.value, s.index}, data, moved)) return {-EPIPE, 0};
        return {0, moved};
    }
    Completion bulk_out(uint8_t endpoint, std::span<const uint8_t> data) override {
        if (endpoint != kBulkOut || !vt::fx3_bulk_out(board_, data)) return {-EPIPE, 0};
        return {0, data.size()};
    }
    // The model answers once per transfer; one it does not complete stays
    // pending until the host gives up on it.
    std::optional<Completion> bulk_in(uint8_t endpoint, std::span<uint8_t> out, Clock::time_point,
                                      bool first_try) override {
        if (!first_try) return std::nullopt;
        if (endpoint != kBulkIn) return Completion{-EPIPE, 0};
        const auto r = vt::fx3_bulk_in(board_, out);
        if (!r.completed) return std::nullopt;
        return Completion{0, r.length};
    }
    bool reset() override { return vt::fx3_reset(board_); }

private:
    int board_;
    Fx3Shape shape_;
};

}  // namespace

std::unique_ptr<UsbFunction> make_fx3_function(int board, Fx3Shape shape) {
    return std::make_unique<Fx3Function>(board, shape);
}

}  // namespace kavrel::emu::usbfs
