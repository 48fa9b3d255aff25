// How a real FTDI chip shows up in the layer: its kind from the device
// release number, and each port's serial number and description, which
// carry the port letter on multi-port chips ("FT1234A", "Quad RS232-HS A").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kavrel/ftdi_d2xx.h"

namespace kavrel::ftdi {

struct ChipKind {
    DWORD type;  // FT_DEVICE_*
    int ports;
    bool high_speed;
};

ChipKind chip_of_release(uint16_t bcd_device);
std::string port_serial(std::string_view serial, int port, int ports);
std::string port_description(std::string_view description, int port, int ports);

}  // namespace kavrel::ftdi
