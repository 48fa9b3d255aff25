/*
 * Brings an open FTDI port to a known state through a chain of driver calls, each made only while
 * the status is still FT_OK. The bit-bang setup runs the standard chain first and then overrides
 * its latency.
 */
#include "brdctl/core/ftdi_init.h"

namespace kavrel::brdctl {

namespace {
constexpr DWORD kTransferSize = 65536;
constexpr DWORD kReadTimeoutMs = 2000;
constexpr DWORD kWriteTimeoutMs = 1000;
constexpr UCHAR kLatencyMs = 16;
constexpr UCHAR kFastLatencyMs = 2;
constexpr DWORD kBitbangBaudRate = 8000000;
}  // namespace

FT_STATUS standard_ftdi_init(FT_HANDLE handle) {
    DWORD no_event = 0;
    FT_STATUS s = FT_ResetDevice(handle);
    if (s == FT_OK) s = FT_SetUSBParameters(handle, kTransferSize, kTransferSize);
    if (s == FT_OK) s = FT_SetEventNotification(handle, 0, &no_event);
    if (s == FT_OK) s = FT_SetChars(handle, 0, 0, 0, 0);
    if (s == FT_OK) s = FT_SetTimeouts(handle, kReadTimeoutMs, kWriteTimeoutMs);
    if (s == FT_OK) s = FT_SetLatencyTimer(handle, kLatencyMs);
    if (s == FT_OK) s = FT_Purge(handle, FT_PURGE_RX | FT_PURGE_TX);
    return s;
}

FT_STATUS fast_sync_bitbang_setup(FT_HANDLE handle, UCHAR direction_mask) {
    FT_STATUS s = standard_ftdi_init(handle);
    if (s == FT_OK) s = FT_SetLatencyTimer(handle, kFastLatencyMs);
    // The mode reset takes the port out of whatever mode it was in before synchronous bit-bang is
    // entered; the mask gives the pin directions, a set bit being an output.
    if (s == FT_OK) s = FT_SetBitMode(handle, direction_mask, FT_BITMODE_RESET);
    if (s == FT_OK) s = FT_SetBitMode(handle, direction_mask, FT_BITMODE_SYNC_BITBANG);
    if (s == FT_OK) s = FT_SetBaudRate(handle, kBitbangBaudRate);
    return s;
}

}  // namespace kavrel::brdctl
