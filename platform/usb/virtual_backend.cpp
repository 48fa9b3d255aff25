// Virtual backend: the FX3 of each plugged revision-D virtual board.
#include <vector>

#include "emu/transport/fx3_transport.h"
#include "platform/usb/backends.h"

namespace kavrel::usb {

namespace {

namespace vt = kavrel::emu::transport;

constexpr uint8_t kBulkOut = vt::kFx3BulkOut;
constexpr uint8_t kBulkIn = vt::kFx3BulkIn;

// The board answers at once: a transfer ends when it is waited on, and a
// wait the board fails is a time-out, reported without sleeping.
class VirtualTransfer final : public BulkTransfer {
public:
    VirtualTransfer(int board, uint8_t endpoint) : board_(board), endpoint_(endpoint) {}
    bool start(std::span<uint8_t> buffer, unsigned) override {
        if (pending()) return false;
        // Only the span is kept: the memory must stay valid until wait, which is when the board
        // reads or fills it.
        buffer_ = buffer;
        started_ = true;
        completed_ = aborted_ = failed_ = false;
        length_ = 0;
        return true;
    }
    bool wait(unsigned) override {
        // Nothing left to run: a completed transfer gives true again without moving data twice, an
        // aborted or unstarted one gives false.
        if (!pending()) return completed_;
        if (endpoint_ == kBulkIn) {
            const auto r = vt::fx3_bulk_in(board_, buffer_);
            // If the board does not complete the read, the transfer stays pending and a later wait
            // asks again.
            completed_ = r.completed;
            length_ = r.length;
        } else {
            // A refused OUT still ends the transfer, so wait returns true and finish reports the
            // failure.
            completed_ = true;
            failed_ = !vt::fx3_bulk_out(board_, buffer_);
            length_ = failed_ ? 0 : buffer_.size();
        }
        return completed_;
    }
    bool pending() const override { return started_ && !completed_ && !aborted_; }
    void abort() override {
        // Takes effect at once, with no wait needed before the next start. A completed transfer
        // keeps its result.
        if (pending()) aborted_ = true;
    }
    bool finish(size_t& transferred) override {
        // completed_ stays false after an abort, so aborted transfers fail here too.
        const bool ok = completed_ && !failed_;
        transferred = ok ? length_ : 0;
        return ok;
    }

private:
    int board_;
    uint8_t endpoint_;
    std::span<uint8_t> buffer_;
    bool started_ = false;
    bool completed_ = false;
    bool aborted_ = false;
    bool failed_ = false;
    size_t length_ = 0;
};

class HeapMemory final : public TransferMemory {
public:
    explicit HeapMemory(size_t bytes) : bytes_(bytes) {}
    std::span<uint8_t> bytes() override { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Holds just the board number and passes each operation to the emulated FX3, so there is nothing
// to close.
class VirtualDevice final : public Device {
public:
    explicit VirtualDevice(int board) : board_(board) {}
    std::vector<Endpoint> endpoints() const override {
        // Control endpoint first, the same order endpoints_of gives for real devices.
        return {{0x00, kTransferControl}, {kBulkOut, kTransferBulk}, {kBulkIn, kTransferBulk}};
    }
    bool control(const ControlRequest& r, std::span<uint8_t> data, unsigned, size_t& transferred) override {
        return vt::fx3_control(board_, {r.request_type, r.request, r.value, r.index}, data, transferred);
    }
    bool bulk_out(uint8_t endpoint, std::span<const uint8_t> data, unsigned) override {
        return endpoint == kBulkOut && vt::fx3_bulk_out(board_, data);
    }
    std::unique_ptr<BulkTransfer> bulk_transfer(uint8_t endpoint) override {
        // Null for other endpoints, so callers must check the result before using it.
        if (endpoint != kBulkIn && endpoint != kBulkOut) return nullptr;
        return std::make_unique<VirtualTransfer>(board_, endpoint);
    }
    std::unique_ptr<TransferMemory> transfer_memory(size_t bytes) override {
        return std::make_unique<HeapMemory>(bytes);
    }
    // A fixed SuperSpeed figure, not asked of the board.
    unsigned speed_mbps() const override { return 5000; }
    bool reset() override { return vt::fx3_reset(board_); }

private:
    int board_;
};

class VirtualEntry final : public DeviceEntry {
public:
    explicit VirtualEntry(int board) : board_(board) {}
    std::unique_ptr<Device> open(bool) override {
        // Checked at opening because a board may have gone since it was listed. The claim flag has
        // no effect here.
        if (!vt::fx3_present(board_)) return nullptr;
        return std::make_unique<VirtualDevice>(board_);
    }

private:
    int board_;
};

}  // namespace

void list_virtual_devices(std::vector<std::unique_ptr<DeviceEntry>>& out) {
    // Appends, so entries already in the list keep their place ahead of the boards.
    for (const auto& d : vt::fx3_devices()) out.push_back(std::make_unique<VirtualEntry>(d.board));
}

}  // namespace kavrel::usb
