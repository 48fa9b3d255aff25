/*
 * Turns the status of a board call into words for messages. A status is either a fixed code,
 * looked up in a table, or a too-large answer that carries a limit in its low bits; is_too_large
 * tells the two apart. status_meaning and status_text both ask it first, because the limit varies
 * and a table row matches just one exact value. status_text adds the number, in hexadecimal for a
 * too-large answer and in decimal otherwise.
 */
#include "cli/common/status_text.h"

#include <cstdio>

#include "kavrel/brdctl.h"
#include "kavrel/hostlink.h"

namespace kavrel::tool {

namespace {

struct StatusName {
    int32_t code;
    std::string_view meaning;
};

// Statuses 1..7 come from the FTDI layer and, for 1, also from the FX3
// access library; the board libraries' own codes start at 8.
constexpr StatusName kStatusNames[] = {
    {KAVREL_OK, "done"},
    {1, "FX3 request failed or FTDI handle invalid"},
    {2, "FTDI device not found"},
    {3, "FTDI device not opened"},
    {4, "FTDI I/O error"},
    {5, "FTDI insufficient resources"},
    {6, "FTDI invalid parameter"},
    {7, "FTDI invalid baud rate"},
    {KAVREL_SHORT_READ, "side-channel read returned fewer bytes"},
    {KAVREL_READ_TIMEOUT, "expected bytes never arrived in time"},
    {KAVREL_SHORT_WRITE, "bridge accepted fewer bytes"},
    {KAVREL_NOT_FOUND, "board not found"},
    {KAVREL_FIRMWARE_LOADED, "firmware loaded"},
    {KAVREL_NO_BOARD, "no board selected"},
    {KAVREL_CAPTURE_TIMEOUT, "capture did not complete in time"},
    {KAVREL_NO_DAC_SESSION, "no board or no DAC session"},
    {KAVREL_FILE_ERROR, "file cannot be opened or written"},
    {KAVREL_JTAG_NO_IR_LENGTH, "JTAG device not in the device table"},
    {KAVREL_JTAG_CHAIN_MISMATCH, "JTAG chain does not match"},
    {KAVREL_JTAG_FILE_ERROR, "programming file cannot be opened"},
    {KAVREL_JTAG_CONFIG_FAILED, "FPGA configuration over JTAG failed three times"},
    {KAVREL_LIST_MISMATCH, "name and value lists differ in length"},
    {KAVREL_BAD_PLL_MODE, "PLL mode not 1, 2 or 3"},
    {KAVREL_NO_START_OF_PACKET, "SPI bridge answer without start of packet"},
    {KAVREL_BEYOND_LIMITS, "input beyond what the board library can hold"},
    {KAVREL_UPLOAD_ORDER, "pattern upload out of order"},
    {KAVREL_PATTERN_TOO_SHORT, "pattern file shorter than what playback plays"},
    {HOSTLINK_FPGA_NOT_DONE, "FPGA download never completed"},
    {HOSTLINK_NO_DEVICE_LIST, "FX3 opened before it was listed"},
    {HOSTLINK_ALREADY_OPEN, "FX3 device already open"},
    {HOSTLINK_OPEN_FAILED, "FX3 device cannot be opened"},
    {HOSTLINK_WRITE_FAILED, "FX3 register write failed"},
    {HOSTLINK_READ_FAILED, "FX3 register read failed"},
    {HOSTLINK_NO_CONTROL_ENDPOINT, "FX3 has no control endpoint"},
    {HOSTLINK_BULK_READ_FAILED, "FX3 bulk read failed or came back short"},
    {HOSTLINK_BULK_WRITE_FAILED, "FX3 bulk write failed"},
    {HOSTLINK_FILE_ERROR, "image file cannot be opened or read"},
    {HOSTLINK_BAD_IMAGE, "not a valid FX3 boot image"},
    {HOSTLINK_RAM_WRITE_FAILED, "FX3 boot-loader transfer failed"},
    // Pattern conversion answers negative codes.
    {KAVREL_CONVERT_INPUT_ERROR, "pattern file cannot be opened or read"},
    {KAVREL_CONVERT_OUTPUT_ERROR, "converted pattern cannot be written"},
    {KAVREL_CONVERT_NO_LAYOUT, "DAC session has no channel layout"},
    {KAVREL_CONVERT_NO_BOARD, "no board selected"},
    {KAVREL_CONVERT_BEYOND_LIMITS, "pattern beyond what the board library can hold"},
};

// Covers the top six bits; the 26 below them carry the limit. For 0x7C000400 the masked part is
// 0x7C000000 and the rest, 0x400, is 1024.
constexpr uint32_t kTooLargeMask = 0xFC000000u;

}  // namespace

bool is_too_large(int32_t status) {
    // The comparison is unsigned, so a negative status is judged by its bit pattern: -1 masks to
    // 0xFC000000, which differs from 0x7C000000.
    return (static_cast<uint32_t>(status) & kTooLargeMask) == static_cast<uint32_t>(KAVREL_TOO_LARGE);
}

std::string_view status_meaning(int32_t status) {
    if (is_too_large(status)) return "too large for the DDR";
    // The first matching row wins, so order would matter if a code were listed twice. The returned
    // view refers to a string literal and stays valid after the call.
    for (const StatusName& s : kStatusNames)
        if (s.code == status) return s.meaning;
    return "unknown status";
}

std::string status_text(int32_t status) {
    // snprintf stops at the end of this array, so a longer message would be cut short.
    char text[160];
    if (is_too_large(status)) {
        const uint32_t limit = static_cast<uint32_t>(status) & ~kTooLargeMask;
        std::snprintf(text, sizeof text, "status 0x%08X: too large for the DDR (at most %u x 1024 samples)",
                      static_cast<uint32_t>(status), limit);
    } else {
        const std::string_view meaning = status_meaning(status);
        // A string_view need not end in a null byte, so its length is passed as the precision.
        std::snprintf(text, sizeof text, "status %d: %.*s", status, static_cast<int>(meaning.size()), meaning.data());
    }
    return text;
}

}  // namespace kavrel::tool
