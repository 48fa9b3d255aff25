// The exports of the FPGA bus access through the SPI bridge: the raw
// exchange on the current board's port A and the two byte-access functions.
#include <algorithm>

#include "brdctl/spibridge/bitbang_transport.h"
#include "brdctl/spibridge/byte_access.h"
#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"

namespace kavrel::brdctl {

namespace {

// One raw exchange: the bytes go out without the packet and escape layers, and what comes back is
// copied unparsed. Unlike the byte-access functions it neither opens nor sets up the port, so the
// handle must already be open and in synchronous bit-bang mode.
int32_t altera_spi_command(Context& ctx, const BoardRecord& board, std::span<const uint8_t> send,
                           std::span<uint8_t> receive) {
    BitbangSpiTransport transport(ctx, board.ftdi_handle[kSpiBridgePort]);
    std::span<uint8_t> received;
    if (const int32_t r = transport.exchange(send, receive.size(), received); r != KAVREL_OK) return r;
    // The view points into the transport's storage, which its next exchange may overwrite, so the
    // bytes are copied out before returning.
    std::copy(received.begin(), received.end(), receive.begin());
    return KAVREL_OK;
}

// Must be asked before the count is narrowed to 16 bits: 65536 would otherwise turn into a count
// of 0.
bool count_fits_header(uint32_t count) { return count <= kAvalonMaxCount; }

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

int32_t Altera_SPI_Command(uint32_t send_count, const uint8_t* send, uint32_t receive_count, uint8_t* receive) {
    return guarded([&] {
        Context& ctx = context();
        const BoardRecord* board = ctx.current();
        if (!board) return int32_t{KAVREL_NO_BOARD};
        // A null pointer is accepted together with a count of 0, which makes an empty span.
        if ((send_count > 0 && !send) || (receive_count > 0 && !receive)) return int32_t{KAVREL_BEYOND_LIMITS};
        return altera_spi_command(ctx, *board, {send, send_count}, {receive, receive_count});
    });
}

int32_t KAVREL72BrdCtrl_Altera_Read_Bytes(const char* description, uint8_t direction_mask, uint32_t baud_rate,
                                          uint32_t address, uint8_t* destination, uint32_t count,
                                          int32_t select_line) {
    return guarded([&] {
        // A packet cannot be empty, so a read of nothing has no answer.
        if (!description || !destination || count == 0 || !count_fits_header(count))
            return int32_t{KAVREL_BEYOND_LIMITS};
        const AvalonTransaction t{kAvalonRead, address, static_cast<uint16_t>(count)};
        // The write data has to be empty, since encode_spi_request refuses a read that brings any.
        return access_fpga_bus(context(), {description, direction_mask, baud_rate, select_line}, t, {},
                               {destination, count});
    });
}

int32_t KAVREL72BrdCtrl_Altera_Write_Bytes(const char* description, uint8_t direction_mask, uint32_t baud_rate,
                                           uint32_t address, const uint8_t* source, uint32_t count,
                                           int32_t select_line) {
    return guarded([&] {
        // A write of nothing is let through, even with a null source: its request is just the
        // 8-byte header.
        if (!description || (count > 0 && !source) || !count_fits_header(count)) return int32_t{KAVREL_BEYOND_LIMITS};
        const AvalonTransaction t{kAvalonWrite, address, static_cast<uint16_t>(count)};
        // The span holds exactly count bytes, the size encode_spi_request demands of a write. No
        // read span is needed because a write's answer is decoded into a local buffer.
        return access_fpga_bus(context(), {description, direction_mask, baud_rate, select_line}, t,
                               {source, count}, {});
    });
}

}  // extern "C"
