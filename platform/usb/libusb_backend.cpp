// Real backend: FX3 devices found by USB id through libusb-1.0.
#include <algorithm>
#include <chrono>
#include <climits>
#include <vector>

#include "platform/trace.h"
#include "platform/usb/backends.h"
#include "platform/usb/libusb_endpoints.h"
#include "platform/usb/usbfs_control.h"

namespace kavrel::usb {

namespace {

using Clock = std::chrono::steady_clock;

// One libusb context for the process, made on first use (libusb starts its
// own event thread then); none when libusb cannot start (no USB on this
// machine), which simply lists no devices.
libusb_context* context() {
    // A failed start is kept as null too, so later calls do not try again.
    static libusb_context* ctx = [] {
        libusb_context* c = nullptr;
        return libusb_init(&c) == 0 ? c : nullptr;
    }();
    return ctx;
}

// The status of a libusb call; a failure is traced with libusb's name for it.
bool succeeded(const char* call, int r) {
    // Positive results pass as well as 0, since libusb_control_transfer returns a byte count.
    if (r < 0) platform::trace_failure("kavrel_usb", call, libusb_error_name(r));
    return r >= 0;
}

const char* transfer_status_name(libusb_transfer_status s) {
    switch (s) {
        case LIBUSB_TRANSFER_COMPLETED: return "completed";
        case LIBUSB_TRANSFER_ERROR: return "LIBUSB_TRANSFER_ERROR";
        case LIBUSB_TRANSFER_TIMED_OUT: return "LIBUSB_TRANSFER_TIMED_OUT";
        case LIBUSB_TRANSFER_CANCELLED: return "LIBUSB_TRANSFER_CANCELLED";
        case LIBUSB_TRANSFER_STALL: return "LIBUSB_TRANSFER_STALL";
        case LIBUSB_TRANSFER_NO_DEVICE: return "LIBUSB_TRANSFER_NO_DEVICE";
        case LIBUSB_TRANSFER_OVERFLOW: return "LIBUSB_TRANSFER_OVERFLOW";
    }
    return "unknown transfer status";
}

// Runs libusb's event handling until *done is set or the time is up.
void handle_events_until(libusb_context* ctx, int* done, Clock::time_point deadline) {
    // The flag is tested before the clock, so a transfer that has already ended counts as done
    // even when the deadline is past. With a time-out of 0 no events are handled at all.
    while (!*done) {
        const auto now = Clock::now();
        if (now >= deadline) return;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
        // Split into whole seconds and the rest: 2500000 microseconds left become 2 s and 500000
        // us.
        timeval tv{static_cast<time_t>(left / 1000000), static_cast<suseconds_t>(left % 1000000)};
        // Passing done lets libusb recheck it under its own locking, so a completion handled by
        // another thread ends this wait early.
        libusb_handle_events_timeout_completed(ctx, &tv, done);
    }
}

// One libusb transfer, reused for buffer after buffer. submitted_ and done_ together tell who owns
// it: between a successful submit and the callback it is libusb's, and start and the destructor
// must not touch its fields or free it. The callback only sets done_; how the transfer ended is
// read from its status in finish.
class LibusbTransfer final : public BulkTransfer {
public:
    // Bulk transfers need no isochronous packet slots, hence the 0. A failed allocation leaves
    // transfer_ null, and start then refuses.
    LibusbTransfer(libusb_device_handle* handle, uint8_t endpoint)
        : handle_(handle), endpoint_(endpoint), transfer_(libusb_alloc_transfer(0)) {}
    ~LibusbTransfer() override {
        if (!transfer_) return;
        if (pending()) {
            // Cancelling is only a request. The transfer comes back through the callback, so
            // events are handled until it does, for 5 seconds at most.
            libusb_cancel_transfer(transfer_);
            handle_events_until(context(), &done_, Clock::now() + std::chrono::seconds(5));
            if (!done_) return;  // never free a transfer libusb still owns
        }
        libusb_free_transfer(transfer_);
    }
    bool start(std::span<uint8_t> buffer, unsigned timeout_ms) override {
        // libusb takes the length as an int, so larger buffers are refused. So is a start while
        // pending, which would overwrite fields libusb is still using.
        if (!transfer_ || pending() || buffer.size() > INT_MAX) return false;
        libusb_fill_bulk_transfer(transfer_, handle_, endpoint_, buffer.data(), static_cast<int>(buffer.size()),
                                  &LibusbTransfer::completed, this, timeout_ms);
        // Cleared before the submit, because the callback can run as soon as the transfer is
        // submitted if another thread is handling events.
        done_ = 0;
        aborted_ = false;
        // A refused submit leaves submitted_ false, so wait and finish fail at once and a new
        // start is allowed.
        submitted_ = succeeded("libusb_submit_transfer", libusb_submit_transfer(transfer_));
        return submitted_;
    }
    bool wait(unsigned timeout_ms) override {
        if (!submitted_) return false;
        // Running out of time here does not cancel the transfer: it stays pending and can be
        // waited on again or aborted. True means only that it ended, perhaps with an error that
        // finish reports.
        handle_events_until(context(), &done_, Clock::now() + std::chrono::milliseconds(timeout_ms));
        return done_ && !aborted_;
    }
    bool pending() const override { return submitted_ && !done_; }
    void abort() override {
        // A transfer that has already ended keeps its result. Otherwise done_ stays 0 until events
        // are handled, so a wait, which then returns false, has to take the transfer back before
        // start accepts it again.
        if (pending() && !aborted_) {
            aborted_ = true;
            libusb_cancel_transfer(transfer_);
        }
    }
    bool finish(size_t& transferred) override {
        transferred = 0;
        // An aborted transfer reports 0 bytes, even if some data had moved before the cancel.
        if (!submitted_ || !done_ || aborted_) return false;
        if (transfer_->status != LIBUSB_TRANSFER_COMPLETED) {
            platform::trace_failure("kavrel_usb", "bulk transfer", transfer_status_name(transfer_->status));
            return false;
        }
        // A short read also counts as completed, so this may be less than the buffer size.
        transferred = static_cast<size_t>(transfer_->actual_length);
        return true;
    }

private:
    // Called for every outcome, errors and cancellation included, so done_ means given back, not
    // succeeded.
    static void LIBUSB_CALL completed(libusb_transfer* t) { static_cast<LibusbTransfer*>(t->user_data)->done_ = 1; }

    libusb_device_handle* handle_;
    uint8_t endpoint_;
    libusb_transfer* transfer_;
    bool submitted_ = false;
    bool aborted_ = false;
    int done_ = 0;
};

// Buffer memory from the kernel (libusb_dev_mem_alloc) where it offers it.
class LibusbMemory final : public TransferMemory {
public:
    LibusbMemory(libusb_device_handle* handle, size_t bytes) : handle_(handle), size_(bytes) {
        device_ = libusb_dev_mem_alloc(handle, bytes);
        // heap_ is filled only in this case; bytes() picks the source by whether device_ is null.
        if (!device_) heap_.resize(bytes);
    }
    ~LibusbMemory() override {
        // Needs the handle still open, so this object must go before the device that made it.
        if (device_) libusb_dev_mem_free(handle_, device_, size_);
    }
    std::span<uint8_t> bytes() override { return device_ ? std::span(device_, size_) : std::span(heap_); }

private:
    libusb_device_handle* handle_;
    size_t size_;
    uint8_t* device_ = nullptr;
    std::vector<uint8_t> heap_;
};

// Whole Mbit/s, so low speed, really 1.5, becomes 1. An unknown speed gives 0.
unsigned mbps(int speed) {
    switch (speed) {
        case LIBUSB_SPEED_LOW: return 1;
        case LIBUSB_SPEED_FULL: return 12;
        case LIBUSB_SPEED_HIGH: return 480;
        case LIBUSB_SPEED_SUPER: return 5000;
        case LIBUSB_SPEED_SUPER_PLUS: return 10000;
        default: return 0;
    }
}

// Owns the open handle. The transfers and memory it hands out keep the same raw handle, so they
// must be destroyed before it.
class LibusbDevice final : public Device {
public:
    LibusbDevice(libusb_device_handle* handle, std::vector<Endpoint> endpoints, bool claimed)
        : handle_(handle),
          endpoints_(std::move(endpoints)),
          claimed_(claimed),
          large_control_(libusb_get_bus_number(libusb_get_device(handle)),
                         libusb_get_device_address(libusb_get_device(handle))) {}
    ~LibusbDevice() override {
        // Only a claimed interface is released, and before the close, which ends the handle.
        if (claimed_) libusb_release_interface(handle_, 0);
        libusb_close(handle_);
    }
    std::vector<Endpoint> endpoints() const override { return endpoints_; }
    bool control(const ControlRequest& r, std::span<uint8_t> data, unsigned timeout_ms, size_t& transferred) override {
        transferred = 0;
        // The length field of a setup packet has 16 bits.
        if (data.size() > 0xFFFF) return false;
        // A data stage of exactly 4096 bytes still goes through libusb; one of 16384 takes the
        // usbfs path.
        if (data.size() > kLibusbControlLimit) {
            const int n = large_control_.transfer(r, data, timeout_ms);  // traces its own failures
            if (n < 0) return false;
            transferred = static_cast<size_t>(n);
            return true;
        }
        const int n = libusb_control_transfer(handle_, r.request_type, r.request, r.value, r.index, data.data(),
                                              static_cast<uint16_t>(data.size()), timeout_ms);
        if (!succeeded("libusb_control_transfer", n)) return false;
        transferred = static_cast<size_t>(n);
        return true;
    }
    bool bulk_out(uint8_t endpoint, std::span<const uint8_t> data, unsigned timeout_ms) override {
        if (data.size() > INT_MAX) return false;
        int sent = 0;
        // libusb takes a non-const buffer for both directions; OUT data is only read.
        const int r = libusb_bulk_transfer(handle_, endpoint, const_cast<uint8_t*>(data.data()),
                                           static_cast<int>(data.size()), &sent, timeout_ms);
        // A partial send is a failure: success from libusb with 512 of 1024 bytes sent gives
        // false.
        return succeeded("libusb_bulk_transfer", r) && static_cast<size_t>(sent) == data.size();
    }
    std::unique_ptr<BulkTransfer> bulk_transfer(uint8_t endpoint) override {
        return std::make_unique<LibusbTransfer>(handle_, endpoint);
    }
    std::unique_ptr<TransferMemory> transfer_memory(size_t bytes) override {
        return std::make_unique<LibusbMemory>(handle_, bytes);
    }
    unsigned speed_mbps() const override { return mbps(libusb_get_device_speed(libusb_get_device(handle_))); }
    // Also false when libusb reports that the device must be found again after the reset.
    bool reset() override { return succeeded("libusb_reset_device", libusb_reset_device(handle_)); }

private:
    libusb_device_handle* handle_;
    std::vector<Endpoint> endpoints_;
    bool claimed_;
    UsbfsControl large_control_;  // data stages libusb refuses
};

class LibusbEntry final : public DeviceEntry {
public:
    // The reference keeps the device valid after the list it came from is freed.
    explicit LibusbEntry(libusb_device* device) : device_(libusb_ref_device(device)) {}
    ~LibusbEntry() override { libusb_unref_device(device_); }
    std::unique_ptr<Device> open(bool claim_interface) override {
        libusb_device_handle* handle = nullptr;
        if (!succeeded("libusb_open", libusb_open(device_, &handle))) return nullptr;
        // Set before the claim, since claiming is when libusb detaches a kernel driver; releasing
        // the interface attaches it again.
        libusb_set_auto_detach_kernel_driver(handle, 1);
        std::vector<Endpoint> endpoints;
        libusb_config_descriptor* config = nullptr;
        if (succeeded("libusb_get_active_config_descriptor", libusb_get_active_config_descriptor(device_, &config))) {
            if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0)
                endpoints = endpoints_of(config->interface[0].altsetting[0]);
            libusb_free_config_descriptor(config);
        }
        // endpoints_of returns at least the control endpoint, so an empty list means no interface
        // descriptor was read. The claim is tried last, so a failure leaves only the handle to
        // close.
        if (endpoints.empty() ||
            (claim_interface && !succeeded("libusb_claim_interface", libusb_claim_interface(handle, 0)))) {
            libusb_close(handle);
            return nullptr;
        }
        return std::make_unique<LibusbDevice>(handle, std::move(endpoints), claim_interface);
    }

private:
    libusb_device* device_;
};

}  // namespace

std::vector<Endpoint> endpoints_of(const libusb_interface_descriptor& interface) {
    // Descriptors do not list endpoint 0, so it is added by hand; an interface without endpoints
    // gives just this entry.
    std::vector<Endpoint> out{{0x00, kTransferControl}};
    for (int i = 0; i < interface.bNumEndpoints; ++i)
        out.push_back({interface.endpoint[i].bEndpointAddress, interface.endpoint[i].bmAttributes});
    return out;
}

void list_libusb_devices(std::vector<std::unique_ptr<DeviceEntry>>& out) {
    libusb_context* ctx = context();
    if (!ctx) return;
    libusb_device** list = nullptr;
    // Negative on failure: the loop then finds nothing and the list is not freed.
    const ssize_t n = libusb_get_device_list(ctx, &list);
    std::vector<libusb_device*> found;
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(list[i], &d) == 0 && is_listed_id(d.idVendor, d.idProduct))
            found.push_back(list[i]);
    }
    // Bus 1 address 12 gives key 268 and bus 2 address 3 gives 515, so buses stay together.
    std::ranges::sort(found, {}, bus_order);
    for (libusb_device* d : found) out.push_back(std::make_unique<LibusbEntry>(d));
    // The 1 drops the list's own references, so this must follow the entries taking theirs.
    if (n >= 0) libusb_free_device_list(list, 1);
}

}  // namespace kavrel::usb
