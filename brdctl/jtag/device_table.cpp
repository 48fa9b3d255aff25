/*
 * Holds the constant rows and families behind the JTAG device lookup and hands them out as
 * read-only spans, with compile-time checks on row order and family count. A row's number selects
 * its family, so both tables depend on the same numbering.
 */
#include "brdctl/jtag/device_table.h"

#include <iterator>

namespace kavrel::brdctl {

namespace {

// Row 191 is the only row without IDCODE, pin count and done pin.
constexpr JtagDeviceRow kRows[] = {
    {0, "EP1K10F256", 0x110100DD, 146, 146, 10},
    {191, "BYPASS_DEV10", 0, 0, 0, 10},
    {583, "5AGTFC7H3F35", 0x02A020DD, 560, 554, 10},
    {726, "5AGZME1E2H29", 0x029310DD, 777, 328, 10},
    {868, "5CSXFC6D6F31", 0x02D020DD, 495, 489, 10},
};

// A family covers the rows from its first_row to just before the next one's: rows 583 to 741 are
// ARRIA V and take 17408 lead-in clocks.
constexpr JtagFamily kFamilies[] = {
    {"ACEX 1K", 0, 30},
    {"APEX II", 14, 175},
    {"APEX 20K", 24, 175},
    {"APEX 20KC", 35, 175},
    {"APEX 20KE", 47, 175},
    {"FLEX 10KE", 83, 30},
    {"MERCURY", 112, 175},
    {"STRATIX", 114, 175},
    {"CYCLONE", 143, 175},
    {"STRATIX GX", 155, 175},
    {"STRATIX II", 158, 300},
    {"CYCLONE II", 174, 300},
    {"BYPASS DEV", 191, 300},
    {"STRATIX II GX", 192, 300},
    {"CYCLONE III", 198, 3181},
    {"ARRIA GX", 228, 300},
    {"STRATIX III", 239, 4436},
    {"STRATIX IV", 262, 8532},
    {"CYCLONE III LS", 309, 3192},
    {"CYCLONE IV", 319, 8532},
    {"ARRIA II GX", 335, 3192},
    {"STRATIX V", 371, 17408},
    {"ARRIA V", 583, 17408},
    {"CYCLONE V", 742, 17408},
};

// Rejects a row number that is negative, above 868 or not larger than the one before, so a
// duplicate stops the build.
constexpr bool rows_ascend_within_table() {
    for (size_t i = 0; i < std::size(kRows); ++i)
        if (kRows[i].row < 0 || kRows[i].row >= kJtagDeviceRows || (i > 0 && kRows[i].row <= kRows[i - 1].row))
            return false;
    return true;
}
static_assert(rows_ascend_within_table());
static_assert(std::size(kFamilies) == 24);

}  // namespace

std::span<const JtagDeviceRow> jtag_device_rows() { return kRows; }
std::span<const JtagFamily> jtag_families() { return kFamilies; }

}  // namespace kavrel::brdctl
