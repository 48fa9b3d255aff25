// Control transfers with more data than libusb-1.0 takes on Linux. Its
// backend refuses a data stage over 4096 bytes (the page the synchronous
// USBDEVFS_CONTROL ioctl is limited to), yet the board's register windows
// move 16384 bytes in one request, and the kernel takes such a transfer as an
// asynchronous control URB. Those URBs go through a file of our own on the
// device node: usbfs gives URBs back only to the file that submitted them,
// so libusb's event handling never meets ours.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/usb/usb.h"

namespace kavrel::usb {

// Data stages up to this many bytes stay with libusb.
inline constexpr size_t kLibusbControlLimit = 4096;

class UsbfsControl {
public:
    // The node /dev/bus/usb/BBB/DDD of the device; opened at the first transfer.
    UsbfsControl(uint8_t bus, uint8_t address);
    ~UsbfsControl();
    UsbfsControl(const UsbfsControl&) = delete;
    UsbfsControl& operator=(const UsbfsControl&) = delete;

    // As libusb_control_transfer: the data-stage bytes moved, or a negative
    // LIBUSB_ERROR code (a failure is traced with its errno name).
    int transfer(const ControlRequest& request, std::span<uint8_t> data, unsigned timeout_ms);

private:
    struct Urb;
    bool open_node(int& error);
    bool take_back(Urb& urb, std::chrono::steady_clock::time_point deadline, bool& timed_out);

    uint8_t bus_;
    uint8_t address_;
    int fd_ = -1;
    std::mutex mutex_;  // one URB in flight on the file at a time
    // URBs the kernel did not give back: freed once the file is closed.
    std::vector<std::unique_ptr<Urb>> stranded_;
};

}  // namespace kavrel::usb
