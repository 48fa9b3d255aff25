// One /dev/bus/usb node of the testbed: the usbfs ioctls libusb issues
// (capabilities, claim and release, reset, URB submit, reap and discard),
// answered for the function behind it. Runs on umockdev's worker thread,
// under the board lock; it never blocks.
#pragma once

#include <umockdev.h>

#include <cstdint>
#include <list>
#include <memory>
#include <map>
#include <set>
#include <vector>

#include "emu/usbfs/usb_function.h"

namespace kavrel::emu::usbfs {

// What the host did to a board's devices (read-only settings).
struct LinkCounters {
    int64_t urbs = 0;           // URBs submitted
    int64_t bulk_urbs = 0;      // bulk URBs submitted
    int64_t bulk_bytes = 0;     // their buffer lengths
    int64_t in_flight = 0;      // bulk URBs submitted and not yet reaped
    int64_t max_in_flight = 0;  // most of them at once
};

// A board's link as a test sets it (settings of the usbfs face).
struct LinkFaults {
    int64_t unanswered_requests = 0;  // the next vendor requests to the FX3 never end
};

class UsbfsDevice {
public:
    // `faults`: none for a device the link faults do not reach.
    UsbfsDevice(std::unique_ptr<UsbFunction> function, LinkCounters& counters, LinkFaults* faults);
    ~UsbfsDevice();
    UsbfsDevice(const UsbfsDevice&) = delete;
    UsbfsDevice& operator=(const UsbfsDevice&) = delete;

    // One ioctl; completes the client and returns true when it is ours.
    bool handle(UMockdevIoctlClient* client);
    UsbFunction& function() { return *function_; }
    // The device left: every URB and every later ioctl fails with ENODEV.
    void gone();
    // A host closed its file: its URBs and claims go.
    void vanished(UMockdevIoctlClient* client);

private:
    struct Urb {
        UMockdevIoctlClient* client = nullptr;  // the open file that submitted it
        UMockdevIoctlData* urb = nullptr;     // the client's struct, kept until reaped
        UMockdevIoctlData* buffer = nullptr;  // its buffer
        uint8_t type = 0;
        uint8_t endpoint = 0;
        unsigned flags = 0;
        size_t length = 0;
        Clock::time_point submitted;
        bool tried = false;         // bulk IN: the function was asked once
        bool discarded = false;
        bool unanswered = false;  // control: waits for a discard, as on a device that never ends it
        std::optional<Completion> result;
    };

    int submit(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    int reap(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    int discard(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    int claim(UMockdevIoctlClient* client, int interface, bool disconnect);
    int release(UMockdevIoctlClient* client, int interface);
    void try_complete(Urb& u);
    Completion standard_request(const Setup& setup, std::span<uint8_t> data);
    void finish(std::list<Urb>::iterator it);
    bool has_endpoint(uint8_t address) const;
    int interface_of(uint8_t endpoint) const;

    std::unique_ptr<UsbFunction> function_;
    LinkCounters& counters_;
    LinkFaults* faults_;
    std::list<Urb> urbs_;  // in submission order
    std::map<int, UMockdevIoctlClient*> claimed_;  // interface -> the file holding it
    std::vector<UMockdevIoctlData*> release_after_;  // reaped, freed once the ioctl completed
    bool gone_ = false;
};

}  // namespace kavrel::emu::usbfs
