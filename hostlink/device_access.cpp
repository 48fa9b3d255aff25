// Listing, opening, closing and resetting the FX3 device.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/c_guard.h"
#include "hostlink/endpoints.h"
#include "hostlink/state.h"
#include "kavrel/hostlink.h"

namespace kavrel::hostlink {

namespace {

constexpr uint8_t kIdentificationRequest = 0xE0;
constexpr uint8_t kSerialRequest = 0xE1;
constexpr size_t kIdentificationChars = 12;
constexpr size_t kSerialChars = 8;
constexpr unsigned kSuperSpeedMbps = 5000;

// An FX3 on a USB 2 port moves a tenth of the data: said once, so a slow
// capture is not taken for a fault.
void warn_below_super_speed(unsigned mbps) {
    static bool warned = false;
    if (mbps == 0 || mbps >= kSuperSpeedMbps || warned) return;
    warned = true;
    std::fprintf(stderr,
                 "hostlink: the FX3 is connected at %u Mbit/s, below SuperSpeed: expect at most about 40 MB/s "
                 "of bulk data instead of about 400 MB/s (use a USB 3 port and cable)\n",
                 mbps);
}

int32_t open_device(int32_t index) {
    State& s = state();
    if (!s.listed) return HOSTLINK_NO_DEVICE_LIST;
    if (s.open) return HOSTLINK_ALREADY_OPEN;
    if (index < 0 || static_cast<size_t>(index) >= s.devices.size()) return HOSTLINK_OPEN_FAILED;
    auto device = s.devices[static_cast<size_t>(index)]->open(true);
    if (!device) return HOSTLINK_OPEN_FAILED;
    const auto choice = choose_endpoints(device->endpoints());
    s.bulk_in = choice.bulk_in;
    s.bulk_out = choice.bulk_out;
    warn_below_super_speed(device->speed_mbps());
    s.open = std::move(device);
    if (!choice.has_control) return HOSTLINK_NO_CONTROL_ENDPOINT;
    return HOSTLINK_OK;
}

void close_device() {
    State& s = state();
    cancel_in_flight();
    s.read_transfer.reset();
    for (Slot& slot : s.slots) slot = Slot{};
    s.open.reset();
    s.bulk_in.reset();
    s.bulk_out.reset();
}

// Text of a string reply: up to `limit` characters, ending at a zero byte.
std::string reply_text(const uint8_t* reply, size_t length, size_t limit) {
    const size_t n = std::min(length, limit);
    size_t end = 0;
    while (end < n && reply[end] != 0) ++end;
    return std::string(reinterpret_cast<const char*>(reply), end);
}

int32_t list_devices(int32_t* count, char* serial_list, char* id_list) {
    State& s = state();
    close_device();
    s.devices = usb::list_devices();
    s.listed = true;
    const size_t n = std::min<size_t>(s.devices.size(), HOSTLINK_MAX_DEVICES);
    s.devices.resize(n);
    if (count) *count = static_cast<int32_t>(n);
    if (n == 0) return HOSTLINK_FAILED;

    // A device that answers with fewer bytes sets the length asked from then on.
    uint32_t asked = 16;
    std::string ids, serials;
    for (size_t i = 0; i < n; ++i) {
        open_device(static_cast<int32_t>(i));
        uint8_t id[16] = {}, serial[16] = {};
        size_t got = 0;
        const usb::ControlRequest id_request{kVendorIn, kIdentificationRequest, 0x00FF, 0x00FF};
        const usb::ControlRequest serial_request{kVendorIn, kSerialRequest, 0x00FF, 0x00FF};
        if (s.open && s.open->control(id_request, {id, asked}, kEndpointTimeoutMs, got) && got < asked)
            asked = static_cast<uint32_t>(got);
        if (s.open && s.open->control(serial_request, {serial, asked}, kEndpointTimeoutMs, got) && got < asked)
            asked = static_cast<uint32_t>(got);
        // A device that could not be opened or answered nothing leaves an
        // empty entry, so positions in the lists stay device indexes.
        ids += reply_text(id, sizeof id, kIdentificationChars) + ",";
        serials += reply_text(serial, sizeof serial, kSerialChars) + ",";
        close_device();
    }
    if (id_list) std::strcat(id_list, ids.c_str());
    if (serial_list) std::strcat(serial_list, serials.c_str());
    return HOSTLINK_OK;
}

}  // namespace

}  // namespace kavrel::hostlink

using namespace kavrel::hostlink;

extern "C" {

int32_t Get_Device_List(int32_t* count, char* serial_list, char* id_list) {
    return kavrel::c_guard<int32_t>(HOSTLINK_FAILED, [&] { return list_devices(count, serial_list, id_list); });
}

int32_t Initialize_FX3(int32_t index) {
    return kavrel::c_guard<int32_t>(HOSTLINK_OPEN_FAILED, [&] { return open_device(index); });
}

int32_t Close_FX3(void) {
    close_device();
    return HOSTLINK_OK;
}

int32_t Reset_FX3(void) {
    // A reset that fails leaves the device as it was; the call reports nothing.
    return kavrel::c_guard<int32_t>(HOSTLINK_OK, [] {
        reset_device();
        return HOSTLINK_OK;
    });
}

}  // extern "C"
