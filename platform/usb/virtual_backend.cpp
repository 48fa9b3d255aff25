// Virtual backend: the FX3 of each plugged revision-D virtual board.
#include "emu/transport/fx3_transport.h"
#include "platform/usb/backends.h"

namespace kavrel::usb {

namespace {

namespace vt = kavrel::emu::transport;

constexpr uint8_t kBulkOut = 0x01;
constexpr uint8_t kBulkIn = 0x81;

class VirtualBulkIn final : public BulkInTransfer {
public:
    VirtualBulkIn(int board, std::span<uint8_t> buffer) : board_(board), buffer_(buffer) {}
    bool start_failed() const override { return false; }
    // The board answers at once; a wait it fails is a time-out, reported
    // without sleeping.
    bool wait(unsigned) override {
        if (!completed_ && !aborted_) {
            const auto r = vt::fx3_bulk_in(board_, buffer_);
            completed_ = r.completed;
            length_ = r.length;
        }
        return completed_;
    }
    bool pending() const override { return !completed_ && !aborted_; }
    void abort() override {
        if (!completed_) aborted_ = true;
    }
    bool finish(size_t& transferred) override {
        transferred = completed_ ? length_ : 0;
        return completed_;
    }

private:
    int board_;
    std::span<uint8_t> buffer_;
    bool completed_ = false;
    bool aborted_ = false;
    size_t length_ = 0;
};

class VirtualDevice final : public Device {
public:
    explicit VirtualDevice(int board) : board_(board) {}
    std::vector<Endpoint> endpoints() const override {
        return {{0x00, kTransferControl}, {kBulkOut, kTransferBulk}, {kBulkIn, kTransferBulk}};
    }
    bool control(const ControlRequest& r, std::span<uint8_t> data, unsigned, size_t& transferred) override {
        return vt::fx3_control(board_, {r.request_type, r.request, r.value, r.index}, data, transferred);
    }
    bool bulk_out(uint8_t endpoint, std::span<const uint8_t> data, unsigned) override {
        return endpoint == kBulkOut && vt::fx3_bulk_out(board_, data);
    }
    std::unique_ptr<BulkInTransfer> begin_bulk_in(uint8_t endpoint, std::span<uint8_t> buffer) override {
        if (endpoint != kBulkIn) return nullptr;
        return std::make_unique<VirtualBulkIn>(board_, buffer);
    }
    bool reset() override { return vt::fx3_reset(board_); }

private:
    int board_;
};

class VirtualEntry final : public DeviceEntry {
public:
    explicit VirtualEntry(int board) : board_(board) {}
    std::unique_ptr<Device> open() override {
        if (!vt::fx3_present(board_)) return nullptr;
        return std::make_unique<VirtualDevice>(board_);
    }

private:
    int board_;
};

}  // namespace

void list_virtual_devices(std::vector<std::unique_ptr<DeviceEntry>>& out) {
    for (const auto& d : vt::fx3_devices()) out.push_back(std::make_unique<VirtualEntry>(d.board));
}

}  // namespace kavrel::usb
