// The device and family tables of the JTAG engine (constant data).
#pragma once

#include <cstdint>
#include <span>

#include "brdctl/jtag/jtag_state.h"

namespace kavrel::brdctl {

// The full table has 869 rows grouped by family; a lookup that finds
// nothing stands at row 869.
inline constexpr int32_t kJtagDeviceRows = 869;
inline constexpr size_t kJtagFamilyNameSize = 17;

struct JtagDeviceRow {
    int32_t row;  // position in the full table
    char name[kJtagNameSize];
    uint32_t idcode;
    uint32_t pin_count;
    uint32_t done_pin;
    uint32_t ir_length;
};

struct JtagFamily {
    char name[kJtagFamilyNameSize];
    int32_t first_row;  // the family runs up to the next family's first row
    uint32_t lead_in_clocks;
};

// The rows this library keeps, in ascending row order. Each carries its row
// number in the full table, so a scan from row 0 upwards finds the same row
// and family as the full table would; the rows left out are device data of
// parts this library never names, and a name among them finds nothing.
std::span<const JtagDeviceRow> jtag_device_rows();
// All 24 families, in row order.
std::span<const JtagFamily> jtag_families();

}  // namespace kavrel::brdctl
