// Vendor requests, register transfers and bulk transfers on the open device.
#include "common/c_guard.h"
#include "hostlink/state.h"
#include "kavrel/hostlink.h"

namespace kavrel::hostlink {

namespace {

constexpr uint8_t kRegisterWrite = 0xBA;
constexpr uint8_t kRegisterRead = 0xBB;

// Register requests carry the high half in wValue and the low half in wIndex, the reverse of the
// boot loader's order: 0x12345678 gives value 0x1234 and index 0x5678.
uint16_t high_half(uint32_t address) { return static_cast<uint16_t>(address >> 16); }
uint16_t low_half(uint32_t address) { return static_cast<uint16_t>(address & 0xFFFF); }

// One vendor request behind the exports' guard: HOSTLINK_OK, or `failed`.
int32_t guarded_request(bool device_to_host, uint8_t request, uint16_t value, uint16_t index, const uint8_t* data,
                        uint32_t count, int32_t failed) {
    return c_guard<int32_t>(failed, [&] {
        // The data stage of an OUT request is only read.
        const bool ok = vendor_request(device_to_host, request, value, index, const_cast<uint8_t*>(data), count);
        return ok ? int32_t{HOSTLINK_OK} : failed;
    });
}

// Reads straight into the caller's buffer. wait_with_resets cancels a read that does not end
// before it returns, since the transfer would otherwise still point at that buffer.
int32_t bulk_read(uint32_t count, uint8_t* data) {
    State& s = state();
    if (!s.open || !s.bulk_in || (data == nullptr && count > 0)) return HOSTLINK_BULK_READ_FAILED;
    // Made on the first read and reused until close_device drops it, so it stays tied to the
    // endpoint chosen when the device was opened.
    if (!s.read_transfer) s.read_transfer = s.open->bulk_transfer(*s.bulk_in);
    usb::BulkTransfer* transfer = s.read_transfer.get();
    const std::span<uint8_t> buffer(data, count);
    if (!transfer || !transfer->start(buffer, kEndpointTimeoutMs)) return HOSTLINK_BULK_READ_FAILED;

    // The count is not passed on, but a reset made here also cancels the transfers of the
    // overlapped slots, whose next wait then fails.
    int resets = 0;
    const bool completed = wait_with_resets(*transfer, buffer, resets);
    size_t received = 0;
    if (!completed || !transfer->finish(received)) return HOSTLINK_BULK_READ_FAILED;
    // A short transfer would leave part of the caller's buffer stale.
    return received == count ? HOSTLINK_OK : HOSTLINK_BULK_READ_FAILED;
}

// One blocking call with the endpoint time-out; unlike bulk_read it neither resets the device nor
// tries again.
int32_t bulk_write(uint32_t count, const uint8_t* data) {
    State& s = state();
    if (!s.open || !s.bulk_out || (data == nullptr && count > 0)) return HOSTLINK_BULK_WRITE_FAILED;
    return s.open->bulk_out(*s.bulk_out, {data, count}, kEndpointTimeoutMs) ? HOSTLINK_OK
                                                                            : HOSTLINK_BULK_WRITE_FAILED;
}

}  // namespace

// Shared by the exports below, the FPGA download and its status polls. True means that the request
// succeeded, not that `count` bytes moved: `transferred` is not passed on, so a caller that
// depends on the reply should clear its buffer first.
bool vendor_request(bool device_to_host, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                    uint32_t count) {
    State& s = state();
    // The length field of a USB control request is 16 bits wide, hence the limit of 0xFFFF. Null
    // data is accepted only for a request without a data stage.
    if (!s.open || count > 0xFFFF || (data == nullptr && count > 0)) return false;
    size_t transferred = 0;
    const usb::ControlRequest r{device_to_host ? kVendorIn : kVendorOut, request, value, index};
    return s.open->control(r, {data, count}, kEndpointTimeoutMs, transferred);
}

}  // namespace kavrel::hostlink

using namespace kavrel::hostlink;

extern "C" {

// `count` is in bytes, not registers, and all of them go out in the data stage of one request.
int32_t Write_U32_register(uint32_t address, const uint8_t* data, uint32_t count) {
    return guarded_request(false, kRegisterWrite, high_half(address), low_half(address), data, count,
                           HOSTLINK_WRITE_FAILED);
}

int32_t Read_U32_register(uint32_t address, uint8_t* data, uint32_t count) {
    return guarded_request(true, kRegisterRead, high_half(address), low_half(address), data, count,
                           HOSTLINK_READ_FAILED);
}

// Passes request, value and index through unchanged; the direction and the vendor type are fixed
// by vendor_request.
int32_t ControlTransfer_Out(uint8_t request, uint16_t value, uint16_t index, const uint8_t* data, uint32_t count) {
    return guarded_request(false, request, value, index, data, count, HOSTLINK_FAILED);
}

int32_t ControlTransfer_In(uint8_t request, uint16_t value, uint16_t index, uint8_t* data, uint32_t count) {
    return guarded_request(true, request, value, index, data, count, HOSTLINK_FAILED);
}

// The file download sends its chunks and trailer through this export too, so a change to its
// status codes reaches stream_file.
int32_t Write_To_FPGA(uint32_t count, const uint8_t* data) {
    return kavrel::c_guard<int32_t>(HOSTLINK_BULK_WRITE_FAILED, [&] { return bulk_write(count, data); });
}

// May block for three waits of kBulkWaitMs, 9 seconds, plus the time the resets take. On failure
// the contents of `data` are not to be used, as part of it may have been written.
int32_t Read_From_FPGA(uint32_t count, uint8_t* data) {
    return kavrel::c_guard<int32_t>(HOSTLINK_BULK_READ_FAILED, [&] { return bulk_read(count, data); });
}

}  // extern "C"
