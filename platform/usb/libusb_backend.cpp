// Real backend: FX3 devices found by USB id through libusb-1.0.
#include <algorithm>
#include <chrono>
#include <climits>

#include "platform/usb/backends.h"
#include "platform/usb/libusb_endpoints.h"

namespace kavrel::usb {

namespace {

using Clock = std::chrono::steady_clock;

// One libusb context for the process, made on first use; none when libusb
// cannot start (no USB on this machine), which simply lists no devices.
libusb_context* context() {
    static libusb_context* ctx = [] {
        libusb_context* c = nullptr;
        return libusb_init(&c) == 0 ? c : nullptr;
    }();
    return ctx;
}

// Runs libusb's event handling until *done is set or the time is up.
void handle_events_until(libusb_context* ctx, int* done, Clock::time_point deadline) {
    while (!*done) {
        const auto now = Clock::now();
        if (now >= deadline) return;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
        timeval tv{static_cast<time_t>(left / 1000000), static_cast<suseconds_t>(left % 1000000)};
        libusb_handle_events_timeout_completed(ctx, &tv, done);
    }
}

class LibusbBulkIn final : public BulkInTransfer {
public:
    LibusbBulkIn(libusb_device_handle* handle, uint8_t endpoint, std::span<uint8_t> buffer) {
        transfer_ = libusb_alloc_transfer(0);
        if (!transfer_ || buffer.size() > INT_MAX) return;
        libusb_fill_bulk_transfer(transfer_, handle, endpoint, buffer.data(), static_cast<int>(buffer.size()),
                                  &LibusbBulkIn::completed, this, 0);
        submitted_ = libusb_submit_transfer(transfer_) == 0;
    }
    ~LibusbBulkIn() override {
        if (!transfer_) return;
        if (submitted_ && !done_) {
            libusb_cancel_transfer(transfer_);
            handle_events_until(context(), &done_, Clock::now() + std::chrono::seconds(5));
            if (!done_) return;  // never free a transfer libusb still owns
        }
        libusb_free_transfer(transfer_);
    }
    bool start_failed() const override { return !submitted_; }
    bool wait(unsigned timeout_ms) override {
        if (!submitted_) return false;
        handle_events_until(context(), &done_, Clock::now() + std::chrono::milliseconds(timeout_ms));
        return done_ && !aborted_;
    }
    bool pending() const override { return submitted_ && !done_ && !aborted_; }
    void abort() override {
        if (pending()) {
            aborted_ = true;
            libusb_cancel_transfer(transfer_);
        }
    }
    bool finish(size_t& transferred) override {
        transferred = 0;
        if (!submitted_ || !done_ || aborted_ || transfer_->status != LIBUSB_TRANSFER_COMPLETED) return false;
        transferred = static_cast<size_t>(transfer_->actual_length);
        return true;
    }

private:
    static void LIBUSB_CALL completed(libusb_transfer* t) { static_cast<LibusbBulkIn*>(t->user_data)->done_ = 1; }

    libusb_transfer* transfer_ = nullptr;
    bool submitted_ = false;
    bool aborted_ = false;
    int done_ = 0;
};

class LibusbDevice final : public Device {
public:
    LibusbDevice(libusb_device_handle* handle, std::vector<Endpoint> endpoints)
        : handle_(handle), endpoints_(std::move(endpoints)) {}
    ~LibusbDevice() override {
        libusb_release_interface(handle_, 0);
        libusb_close(handle_);
    }
    std::vector<Endpoint> endpoints() const override { return endpoints_; }
    bool control(const ControlRequest& r, std::span<uint8_t> data, unsigned timeout_ms, size_t& transferred) override {
        transferred = 0;
        if (data.size() > 0xFFFF) return false;
        const int n = libusb_control_transfer(handle_, r.request_type, r.request, r.value, r.index, data.data(),
                                              static_cast<uint16_t>(data.size()), timeout_ms);
        if (n < 0) return false;
        transferred = static_cast<size_t>(n);
        return true;
    }
    bool bulk_out(uint8_t endpoint, std::span<const uint8_t> data, unsigned timeout_ms) override {
        if (data.size() > INT_MAX) return false;
        int sent = 0;
        // libusb takes a non-const buffer for both directions; OUT data is only read.
        const int r = libusb_bulk_transfer(handle_, endpoint, const_cast<uint8_t*>(data.data()),
                                           static_cast<int>(data.size()), &sent, timeout_ms);
        return r == 0 && static_cast<size_t>(sent) == data.size();
    }
    std::unique_ptr<BulkInTransfer> begin_bulk_in(uint8_t endpoint, std::span<uint8_t> buffer) override {
        return std::make_unique<LibusbBulkIn>(handle_, endpoint, buffer);
    }
    bool reset() override { return libusb_reset_device(handle_) == 0; }

private:
    libusb_device_handle* handle_;
    std::vector<Endpoint> endpoints_;
};

class LibusbEntry final : public DeviceEntry {
public:
    explicit LibusbEntry(libusb_device* device) : device_(libusb_ref_device(device)) {}
    ~LibusbEntry() override { libusb_unref_device(device_); }
    std::unique_ptr<Device> open() override {
        libusb_device_handle* handle = nullptr;
        if (libusb_open(device_, &handle) != 0) return nullptr;
        libusb_set_auto_detach_kernel_driver(handle, 1);
        std::vector<Endpoint> endpoints;
        libusb_config_descriptor* config = nullptr;
        if (libusb_get_active_config_descriptor(device_, &config) == 0) {
            if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0)
                endpoints = endpoints_of(config->interface[0].altsetting[0]);
            libusb_free_config_descriptor(config);
        }
        if (endpoints.empty() || libusb_claim_interface(handle, 0) != 0) {
            libusb_close(handle);
            return nullptr;
        }
        return std::make_unique<LibusbDevice>(handle, std::move(endpoints));
    }

private:
    libusb_device* device_;
};

}  // namespace

std::vector<Endpoint> endpoints_of(const libusb_interface_descriptor& interface) {
    std::vector<Endpoint> out{{0x00, kTransferControl}};
    for (int i = 0; i < interface.bNumEndpoints; ++i)
        out.push_back({interface.endpoint[i].bEndpointAddress, interface.endpoint[i].bmAttributes});
    return out;
}

void list_libusb_devices(std::vector<std::unique_ptr<DeviceEntry>>& out) {
    libusb_context* ctx = context();
    if (!ctx) return;
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(ctx, &list);
    std::vector<libusb_device*> found;
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(list[i], &d) == 0 && is_listed_id(d.idVendor, d.idProduct))
            found.push_back(list[i]);
    }
    // libusb lists the newest device first; bus and address order keeps
    // device indexes stable from one listing to the next.
    std::ranges::sort(found, {}, bus_order);
    for (libusb_device* d : found) out.push_back(std::make_unique<LibusbEntry>(d));
    if (n >= 0) libusb_free_device_list(list, 1);
}

}  // namespace kavrel::usb
