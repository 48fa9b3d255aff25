/*
 * Runs one Avalon transaction on a port that is held only for the length of the call. The request
 * is encoded and sized first, then the port is opened, set up, used for one bit-bang exchange and
 * released.
 */
#include "brdctl/spibridge/byte_access.h"

#include "brdctl/spibridge/bitbang_transport.h"
#include "brdctl/spibridge/spibridge_state.h"
#include "brdctl/spibridge/transaction.h"
#include "brdctl/core/ftdi_port.h"
#include "kavrel/brdctl.h"
#include "kavrel/ftdi_d2xx.h"

namespace kavrel::brdctl {

namespace {

constexpr int32_t kByteAccessBoard = 0;

// Each step runs only if the one before succeeded, so the status is that of the first failing
// call. Releasing the port is left to the caller.
FT_STATUS set_up_port(FT_HANDLE handle, const SpiBridgePortSettings& port) {
    FT_STATUS s = standard_ftdi_init(handle);
    if (s == FT_OK) s = FT_SetBitMode(handle, port.direction_mask, FT_BITMODE_SYNC_BITBANG);
    if (s == FT_OK) s = FT_SetBaudRate(handle, port.baud_rate);
    return s;
}

// Back to the default mode and closed; the close's status.
FT_STATUS release_port(FT_HANDLE handle) {
    FT_SetBitMode(handle, 0, FT_BITMODE_RESET);
    return FT_Close(handle);
}

}  // namespace

int32_t access_fpga_bus(Context& ctx, const SpiBridgePortSettings& port, const AvalonTransaction& t,
                        std::span<const uint8_t> write_data, std::span<uint8_t> read_data) {
    EncodedRequest request{};
    if (const int32_t r = encode_spi_request(spibridge_state(), t, write_data, request); r != KAVREL_OK) return r;
    // Asked here because the check inside run_spi_request comes only after the port is open.
    if (!spi_command_fits(request.wire.size(), request.receive_bytes)) return KAVREL_BEYOND_LIMITS;

    ctx.current_board = kByteAccessBoard;
    BoardRecord& record = ctx.boards[kByteAccessBoard];
    FT_HANDLE handle = 0;
    if (const FT_STATUS s = FT_OpenEx(port.description, FT_OPEN_BY_DESCRIPTION, &handle); s != FT_OK)
        return static_cast<int32_t>(s);
    record.ftdi_handle[kSpiBridgePort] = handle;

    if (const FT_STATUS s = set_up_port(handle, port); s != FT_OK) {
        release_port(handle);
        return static_cast<int32_t>(s);
    }
    // The transport is given only the context and the handle, so the select line has to be in the
    // context before the exchange.
    ctx.side_channel_select = port.select_line;
    BitbangSpiTransport transport(ctx, handle);
    // The transaction's result is an 8-bit value.
    const auto result = static_cast<uint8_t>(run_spi_request(transport, request, read_data));
    const FT_STATUS closed = release_port(handle);
    // A failed transaction outranks a failed close: a result of 10 is returned whatever the close
    // said.
    return result != KAVREL_OK ? result : static_cast<int32_t>(closed);
}

}  // namespace kavrel::brdctl
