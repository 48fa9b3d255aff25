// The backend contract of the FTDI layer. A backend lists ports (one entry
// per port of a multi-port chip) and opens them; the layer maps handles to
// entries and open ports, checks arguments, and turns everything into the
// FT_* operations. Every Port call returns FT_OK or a status 1..7.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kavrel/ftdi_d2xx.h"

namespace kavrel::ftdi {

struct PortIdentity {
    std::string key;  // names the port for the whole process (stable across listings)
    std::string serial;
    std::string description;
    DWORD type = FT_DEVICE_UNKNOWN;
    DWORD id = 0;  // vendor id << 16 | product id
    DWORD location = 0;
    bool high_speed = false;
};

// An open port. Opening put it into its reset state (mode 0, read and
// write time-outs 1000 ms); arguments have been checked by the layer.
class Port {
public:
    virtual ~Port() = default;
    virtual FT_STATUS reset() = 0;
    virtual FT_STATUS set_usb_parameters(DWORD in_size, DWORD out_size) = 0;
    virtual FT_STATUS set_chars(UCHAR event, UCHAR event_enable, UCHAR error, UCHAR error_enable) = 0;
    virtual FT_STATUS set_timeouts(DWORD read_ms, DWORD write_ms) = 0;
    virtual FT_STATUS set_latency(UCHAR ms) = 0;
    virtual FT_STATUS purge(bool rx, bool tx) = 0;
    virtual FT_STATUS set_baud_rate(DWORD rate) = 0;
    // A mode the chip does not have gives FT_INVALID_PARAMETER.
    virtual FT_STATUS set_bit_mode(UCHAR mask, UCHAR mode) = 0;
    virtual FT_STATUS get_bit_mode(UCHAR& pins) = 0;
    virtual FT_STATUS queue_status(DWORD& waiting) = 0;
    // Waits at most the read time-out; a read it cannot fill returns FT_OK
    // with the bytes that came.
    virtual FT_STATUS read(std::span<uint8_t> out, DWORD& got) = 0;
    virtual FT_STATUS write(std::span<const uint8_t> data, DWORD& written) = 0;
};

// A listed port.
class PortEntry {
public:
    virtual ~PortEntry() = default;
    virtual const PortIdentity& identity() const = 0;
    // nullptr when the port cannot be opened (gone, or in use elsewhere).
    virtual std::unique_ptr<Port> open() = 0;
};

using PortList = std::vector<std::shared_ptr<PortEntry>>;

// Every port now present: real bridges first, then the virtual boards.
PortList list_ports();
void list_libftdi_ports(PortList& out);
void list_virtual_ports(PortList& out);

}  // namespace kavrel::ftdi
