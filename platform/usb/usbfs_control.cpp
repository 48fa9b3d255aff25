#include "platform/usb/usbfs_control.h"

#include <fcntl.h>
#include <libusb.h>
#include <linux/usbdevice_fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/trace.h"

namespace kavrel::usb {

struct UsbfsControl::Urb {
    std::vector<uint8_t> buffer;  // the setup packet, then the data stage
    // Apart: the struct ends in a flexible array.
    std::unique_ptr<usbdevfs_urb> urb = std::make_unique<usbdevfs_urb>();
};

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kSetupBytes = 8;
// After a discard the kernel gives the URB back at once; this only bounds a
// device that never does.
constexpr auto kDiscardGrace = std::chrono::milliseconds(500);

void trace_errno(const char* call, int e) { platform::trace_failure("kavrel_usb", call, strerrorname_np(e)); }

// The codes libusb gives for the same failures.
int open_error(int e) {
    if (e == EACCES) return LIBUSB_ERROR_ACCESS;
    return e == ENOENT || e == ENODEV ? LIBUSB_ERROR_NO_DEVICE : LIBUSB_ERROR_IO;
}
int submit_error(int e) {
    if (e == ENODEV) return LIBUSB_ERROR_NO_DEVICE;
    return e == ENOMEM ? LIBUSB_ERROR_NO_MEM : LIBUSB_ERROR_IO;
}
int status_error(int status) {
    switch (status) {
    case -EPIPE: return LIBUSB_ERROR_PIPE;
    case -ENODEV:
    case -ESHUTDOWN: return LIBUSB_ERROR_NO_DEVICE;
    case -EOVERFLOW: return LIBUSB_ERROR_OVERFLOW;
    default: return LIBUSB_ERROR_IO;
    }
}

}  // namespace

UsbfsControl::UsbfsControl(uint8_t bus, uint8_t address) : bus_(bus), address_(address) {}

UsbfsControl::~UsbfsControl() {
    if (fd_ >= 0) ::close(fd_);  // the kernel ends and frees what is still in flight on it
}

bool UsbfsControl::open_node(int& error) {
    if (fd_ >= 0) return true;
    char path[32];
    std::snprintf(path, sizeof path, "/dev/bus/usb/%03u/%03u", unsigned{bus_}, unsigned{address_});
    fd_ = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd_ >= 0) return true;
    const int e = errno;
    trace_errno("open of the usbfs node", e);
    error = open_error(e);
    return false;
}

int UsbfsControl::transfer(const ControlRequest& r, std::span<uint8_t> data, unsigned timeout_ms) {
    if (data.size() > 0xFFFF) return LIBUSB_ERROR_INVALID_PARAM;
    const std::lock_guard lock(mutex_);
    int error = 0;
    if (!open_node(error)) return error;
    auto u = std::make_unique<Urb>();
    const auto length = static_cast<uint16_t>(data.size());
    const bool in = (r.request_type & 0x80) != 0;
    u->buffer.assign(kSetupBytes + data.size(), 0);
    uint8_t* setup = u->buffer.data();
    setup[0] = r.request_type;
    setup[1] = r.request;
    setup[2] = static_cast<uint8_t>(r.value);  // wValue, wIndex, wLength: little-endian
    setup[3] = static_cast<uint8_t>(r.value >> 8);
    setup[4] = static_cast<uint8_t>(r.index);
    setup[5] = static_cast<uint8_t>(r.index >> 8);
    setup[6] = static_cast<uint8_t>(length);
    setup[7] = static_cast<uint8_t>(length >> 8);
    if (!in) std::copy(data.begin(), data.end(), setup + kSetupBytes);
    u->urb->type = USBDEVFS_URB_TYPE_CONTROL;
    u->urb->endpoint = 0;
    u->urb->buffer = u->buffer.data();
    u->urb->buffer_length = static_cast<int>(u->buffer.size());
    if (::ioctl(fd_, USBDEVFS_SUBMITURB, u->urb.get()) < 0) {
        const int e = errno;
        trace_errno("USBDEVFS_SUBMITURB", e);
        return submit_error(e);
    }
    bool timed_out = false;
    // As with libusb, a time-out of 0 waits for as long as it takes.
    const auto deadline =
        timeout_ms == 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeout_ms);
    if (!take_back(*u, deadline, timed_out)) {
        stranded_.push_back(std::move(u));  // the kernel may still write into it
        return timed_out ? LIBUSB_ERROR_TIMEOUT : LIBUSB_ERROR_IO;
    }
    if (u->urb->status == -ENOENT && timed_out) {
        trace_errno("control URB", ETIMEDOUT);
        return LIBUSB_ERROR_TIMEOUT;
    }
    if (u->urb->status != 0) {
        trace_errno("control URB", -u->urb->status);
        return status_error(u->urb->status);
    }
    const int moved = std::clamp(u->urb->actual_length, 0, static_cast<int>(data.size()));
    if (in) std::copy_n(u->buffer.begin() + kSetupBytes, moved, data.begin());
    return moved;
}

// Reaps the URB, discarding it at the deadline (timed_out then says so);
// false when the kernel did not give it back (a failed reap, or a discard
// that found no end).
bool UsbfsControl::take_back(Urb& u, std::chrono::steady_clock::time_point deadline, bool& timed_out) {
    timed_out = false;
    bool polled_ready = false;
    for (;;) {
        void* reaped = nullptr;
        if (::ioctl(fd_, USBDEVFS_REAPURBNDELAY, &reaped) == 0) {
            if (reaped == u.urb.get()) return true;
            continue;  // one stranded by an earlier transfer
        }
        if (errno != EAGAIN) {
            trace_errno("USBDEVFS_REAPURBNDELAY", errno);
            return false;
        }
        // Ready, yet nothing to reap: a file that always polls ready
        // (umockdev's node) must not turn the wait into a spin.
        if (polled_ready) std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto now = Clock::now();
        if (now >= deadline) {
            if (timed_out) return false;
            timed_out = true;
            if (::ioctl(fd_, USBDEVFS_DISCARDURB, u.urb.get()) < 0 && errno != EINVAL)  // EINVAL: it has just ended
                trace_errno("USBDEVFS_DISCARDURB", errno);
            deadline = now + kDiscardGrace;
            continue;
        }
        const auto left = std::min<int64_t>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count(), 1000);
        pollfd p{fd_, POLLOUT, 0};
        polled_ready = ::poll(&p, 1, static_cast<int>(left)) > 0;
    }
}

}  // namespace kavrel::usb
