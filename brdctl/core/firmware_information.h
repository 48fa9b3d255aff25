// The firmware-information register: its low four bits are the firmware
// type, which decides how capture and pattern data move (bulk endpoint or
// register window). Read by the capture and the playback rooms alike.
#pragma once

#include <cstdint>

#include "brdctl/core/registers.h"

namespace kavrel::brdctl {

inline constexpr uint32_t kFirmwareInformation = 0x2000014;

inline uint32_t firmware_type(uint32_t information) { return information & 0xF; }

// The register's whole value; 0 when the read failed (see read_register).
inline int32_t read_firmware_information(uint32_t& information) {
    return read_register(kFirmwareInformation, information);
}

}  // namespace kavrel::brdctl
