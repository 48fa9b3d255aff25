// The FT_* operations: handles and listings here, argument checks common to
// both backends, the work in the backend's Port.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/c_guard.h"
#include "kavrel/ftdi_d2xx.h"
#include "platform/ftdi/handle_table.h"

namespace kavrel::ftdi {

// The order here decides the listing indexes and which port open_by meets first when names repeat.
// Virtual boards take part only in builds that define KAVREL_VIRTUAL_BACKENDS.
PortList list_ports() {
    PortList out;
    list_libftdi_ports(out);
#ifdef KAVREL_VIRTUAL_BACKENDS
    list_virtual_ports(out);
#endif
    return out;
}

namespace {

constexpr DWORD kUsbTransferUnit = 64;
constexpr DWORD kUsbTransferMax = 65536;
constexpr DWORD kMaxBaudRate = 12000000;

// A snapshot taken when the list was built. Details are answered from this copy, so they stay
// consistent even if the table later receives a newer entry for the same port.
struct Listed {
    FT_HANDLE handle;
    PortIdentity identity;
};

struct Layer {
    HandleTable handles;
    std::vector<Listed> listed;  // what FT_CreateDeviceInfoList found last
};

// Never destroyed: open ports must not be closed at exit after the virtual
// boards they reach are gone.
Layer& layer() {
    static Layer& l = *new Layer;
    return l;
}

// The extern "C" entry points run their bodies through here, with FT_INSUFFICIENT_RESOURCES as the
// status c_guard is given for failures. Being noexcept, it lets no exception travel into a C
// caller.
template <class F>
FT_STATUS guarded(F&& body) noexcept {
    return c_guard<FT_STATUS>(FT_INSUFFICIENT_RESOURCES, static_cast<F&&>(body));
}

// The common frame of an operation on a port: the handle, then the
// arguments, then the port itself (opened now if need be).
template <class F>
FT_STATUS on_port(FT_HANDLE handle, FT_STATUS arguments, F&& work) noexcept {
    return guarded([&]() -> FT_STATUS {
        Layer& l = layer();
        // An unknown handle outranks bad arguments, and both are settled before use(), so a
        // refused call never opens a port as a side effect.
        if (!l.handles.known(handle)) return FT_INVALID_HANDLE;
        if (arguments != FT_OK) return arguments;
        Port* port = nullptr;
        if (const FT_STATUS s = l.handles.use(handle, port); s != FT_OK) return s;
        return work(*port);
    });
}

FT_STATUS check(bool ok) { return ok ? FT_OK : FT_INVALID_PARAMETER; }

// Accepts multiples of 64 from 64 to 65536: 128 passes, 100 leaves a remainder of 36 and is
// refused, and 0 falls below the minimum.
bool valid_transfer_size(DWORD n) { return n >= kUsbTransferUnit && n <= kUsbTransferMax && n % kUsbTransferUnit == 0; }

// Bounded copy that always terminates (the caller's buffer holds `size`).
void copy_text(char* out, size_t size, const std::string& text) {
    if (!out) return;
    // One byte is kept for the terminator, so a buffer of 16 takes at most 15 characters and
    // longer text is cut. The size must be at least 1, or the subtraction wraps.
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Output parameters of the detail query are optional; a null pointer skips that value.
template <class T>
void put(T* out, T value) {
    if (out) *out = value;
}

FT_STATUS create_list(DWORD* count) {
    Layer& l = layer();
    // Only the index list is rebuilt. Handles from earlier listings stay valid because the table
    // keeps its slots, but an index may now name a different port.
    l.listed.clear();
    for (auto& entry : list_ports()) {
        // The identity is copied before the entry moves into the table, as the entry only lends a
        // reference to it.
        PortIdentity identity = entry->identity();
        l.listed.push_back({l.handles.enter(std::move(entry)), std::move(identity)});
    }
    *count = static_cast<DWORD>(l.listed.size());
    return FT_OK;
}

FT_STATUS open_by(std::string_view text, DWORD flags, FT_HANDLE* handle) {
    Layer& l = layer();
    for (auto& entry : list_ports()) {
        const PortIdentity& id = entry->identity();
        const bool match = flags == FT_OPEN_BY_SERIAL_NUMBER ? id.serial == text : id.description == text;
        // Each port passed on the way is entered too, matching or not, so its slot holds the
        // newest entry. The match is computed first because the entry is moved away here.
        const FT_HANDLE h = l.handles.enter(std::move(entry));
        if (!match) continue;
        Port* port = nullptr;
        // The first match decides: if it cannot be opened, its status is returned and later ports
        // with the same name are not tried. A port that is already open is reused, so a second
        // open yields the same handle.
        if (const FT_STATUS s = l.handles.use(h, port); s != FT_OK) return s;
        *handle = h;
        return FT_OK;
    }
    return FT_DEVICE_NOT_FOUND;
}

}  // namespace

}  // namespace kavrel::ftdi

using namespace kavrel::ftdi;

extern "C" {

FT_STATUS FT_CreateDeviceInfoList(DWORD* count) {
    if (!count) return FT_INVALID_PARAMETER;
    return guarded([&] { return create_list(count); });
}

FT_STATUS FT_GetDeviceInfoDetail(DWORD index, DWORD* flags, DWORD* type, DWORD* id, DWORD* location_id,
                                 char* serial_number, char* description, FT_HANDLE* handle) {
    // The index refers to the last list built by FT_CreateDeviceInfoList; before the first such
    // call every index is out of range.
    return guarded([&]() -> FT_STATUS {
        const Layer& l = layer();
        if (index >= l.listed.size()) return FT_DEVICE_NOT_FOUND;
        const Listed& d = l.listed[index];
        // The open flag is read from the table now, not from the snapshot, so it follows opens and
        // closes made since the listing. DWORD is spelled out so that the type of the flag
        // expression plays no part in template deduction.
        put<DWORD>(flags, (l.handles.is_open(d.handle) ? FT_FLAGS_OPENED : 0) |
                              (d.identity.high_speed ? FT_FLAGS_HISPEED : 0));
        put(type, d.identity.type);
        put(id, d.identity.id);
        put(location_id, d.identity.location);
        copy_text(serial_number, FT_SERIAL_NUMBER_SIZE, d.identity.serial);
        copy_text(description, FT_DESCRIPTION_SIZE, d.identity.description);
        put(handle, d.handle);
        return FT_OK;
    });
}

FT_STATUS FT_OpenEx(const void* arg, DWORD flags, FT_HANDLE* handle) {
    if (!arg || !handle || (flags != FT_OPEN_BY_SERIAL_NUMBER && flags != FT_OPEN_BY_DESCRIPTION))
        return FT_INVALID_PARAMETER;
    // The argument is read as a zero-terminated string for both flags. The caller's handle is
    // written only on success.
    return guarded([&] { return open_by(static_cast<const char*>(arg), flags, handle); });
}

FT_STATUS FT_Close(FT_HANDLE handle) {
    // Bypasses on_port, which would open a closed port just to close it again. Closing a known but
    // already closed handle returns FT_OK.
    return guarded([&] { return layer().handles.close(handle); });
}

FT_STATUS FT_ResetDevice(FT_HANDLE handle) {
    return on_port(handle, FT_OK, [&](Port& p) { return p.reset(); });
}

FT_STATUS FT_SetUSBParameters(FT_HANDLE handle, DWORD in_transfer_size, DWORD out_transfer_size) {
    const FT_STATUS args = check(valid_transfer_size(in_transfer_size) && valid_transfer_size(out_transfer_size));
    return on_port(handle, args, [&](Port& p) { return p.set_usb_parameters(in_transfer_size, out_transfer_size); });
}

// No event objects exist in this layer, so only "no notification" is taken;
// the setting stays with the host and reaches no port.
FT_STATUS FT_SetEventNotification(FT_HANDLE handle, DWORD mask, void*) {
    // Even this call opens a closed port, because on_port does so before running the empty work.
    return on_port(handle, check(mask == 0), [](Port&) { return FT_STATUS{FT_OK}; });
}

FT_STATUS FT_SetChars(FT_HANDLE handle, UCHAR event_char, UCHAR event_enable, UCHAR error_char, UCHAR error_enable) {
    return on_port(handle, FT_OK,
                   [&](Port& p) { return p.set_chars(event_char, event_enable, error_char, error_enable); });
}

FT_STATUS FT_SetTimeouts(FT_HANDLE handle, DWORD read_timeout_ms, DWORD write_timeout_ms) {
    return on_port(handle, FT_OK, [&](Port& p) { return p.set_timeouts(read_timeout_ms, write_timeout_ms); });
}

FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, UCHAR latency_ms) {
    return on_port(handle, check(latency_ms >= 1), [&](Port& p) { return p.set_latency(latency_ms); });
}

FT_STATUS FT_Purge(FT_HANDLE handle, DWORD mask) {
    // Bits other than the two purge flags are refused. A mask of 0 passes and reaches the port
    // with both directions false.
    return on_port(handle, check((mask & ~DWORD{FT_PURGE_RX | FT_PURGE_TX}) == 0),
                   [&](Port& p) { return p.purge((mask & FT_PURGE_RX) != 0, (mask & FT_PURGE_TX) != 0); });
}

FT_STATUS FT_SetBaudRate(FT_HANDLE handle, DWORD baud_rate) {
    // The rate has its own error status, so check() is not used: 12000000 is accepted, 12000001
    // and 0 give FT_INVALID_BAUD_RATE.
    const bool valid = baud_rate != 0 && baud_rate <= kMaxBaudRate;
    const FT_STATUS args = valid ? FT_STATUS{FT_OK} : FT_STATUS{FT_INVALID_BAUD_RATE};
    return on_port(handle, args, [&](Port& p) { return p.set_baud_rate(baud_rate); });
}

FT_STATUS FT_SetBitMode(FT_HANDLE handle, UCHAR mask, UCHAR mode) {
    return on_port(handle, FT_OK, [&](Port& p) { return p.set_bit_mode(mask, mode); });
}

FT_STATUS FT_GetBitMode(FT_HANDLE handle, UCHAR* pins) {
    // The pointer is dereferenced inside the work, which runs only once the null check has passed.
    return on_port(handle, check(pins != nullptr), [&](Port& p) { return p.get_bit_mode(*pins); });
}

FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, DWORD* bytes_waiting) {
    return on_port(handle, check(bytes_waiting != nullptr), [&](Port& p) { return p.queue_status(*bytes_waiting); });
}

FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, DWORD count, DWORD* bytes_read) {
    // Cleared before any check, so a refused handle or argument still leaves a count of 0. A null
    // buffer is allowed only when count is 0.
    if (bytes_read) *bytes_read = 0;
    const FT_STATUS args = check(bytes_read != nullptr && (buffer != nullptr || count == 0));
    return on_port(handle, args, [&](Port& p) {
        return p.read({static_cast<uint8_t*>(buffer), count}, *bytes_read);
    });
}

FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, DWORD count, DWORD* bytes_written) {
    if (bytes_written) *bytes_written = 0;
    const FT_STATUS args = check(bytes_written != nullptr && (buffer != nullptr || count == 0));
    return on_port(handle, args, [&](Port& p) {
        return p.write({static_cast<const uint8_t*>(buffer), count}, *bytes_written);
    });
}

}  // extern "C"
