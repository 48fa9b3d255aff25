/*
 * Maps a USB release number to chip type, port count and speed, then builds each port's names from
 * that count. A listing looks up the chip once and calls both name helpers per port, so one device
 * yields several distinct serials and descriptions.
 */
#include "platform/ftdi/chip_naming.h"

namespace kavrel::ftdi {

namespace {
char letter(int port) { return static_cast<char>('A' + port); }
}  // namespace

ChipKind chip_of_release(uint16_t bcd_device) {
    switch (bcd_device) {
        case 0x0200: return {FT_DEVICE_AM, 1, false};
        case 0x0400: return {FT_DEVICE_BM, 1, false};
        case 0x0500: return {FT_DEVICE_2232C, 2, false};
        case 0x0600: return {FT_DEVICE_232R, 1, false};
        case 0x0700: return {FT_DEVICE_2232H, 2, true};
        case 0x0800: return {FT_DEVICE_4232H, 4, true};
        case 0x0900: return {FT_DEVICE_232H, 1, true};
        case 0x1000: return {FT_DEVICE_X_SERIES, 1, false};
        // An unlisted release still counts as one port, so its names get no letter.
        default: return {FT_DEVICE_UNKNOWN, 1, false};
    }
}

std::string port_serial(std::string_view serial, int port, int ports) {
    std::string s(serial);
    if (ports > 1) s += letter(port);
    return s;
}

std::string port_description(std::string_view description, int port, int ports) {
    std::string s(description);
    if (ports > 1) (s += ' ') += letter(port);
    return s;
}

}  // namespace kavrel::ftdi
