/* kavrel_ftdi: the FTDI operations the board libraries use, in the shape of
 * FTDI's D2XX interface, over libftdi1 (real bridges) and the virtual board.
 *
 * Each port of a multi-port bridge is a device of its own: its serial number
 * and description carry the port letter (serial + "A".."D", description +
 * " A".." D"). Every listed port has one handle per process, usable as
 * FT_GetDeviceInfoDetail reports it (the port opens on first use);
 * FT_OpenEx returns that same handle; after FT_Close the handle stays the
 * port's and its next use reopens the port in its reset state.
 *
 * FT_OpenEx of a port already open returns it as it stands. Real bridges
 * are listed first, then the virtual boards of kavrel_emu.
 *
 * Statuses are 0 (FT_OK) or 1..7; the layer never prints:
 *   FT_INVALID_HANDLE      a handle no listing reported
 *   FT_DEVICE_NOT_FOUND    no device at that index, serial or description
 *   FT_DEVICE_NOT_OPENED   the port cannot be opened (gone, or in use)
 *   FT_IO_ERROR            a transfer failed (the device left)
 *   FT_INVALID_PARAMETER   null pointers, USB transfer sizes other than
 *                          multiples of 64 from 64 to 65536, an event mask
 *                          other than 0 (there are no event objects), a
 *                          latency of 0, purge bits other than RX and TX, a
 *                          bit mode the bridge does not have
 *   FT_INVALID_BAUD_RATE   0 or above 12000000
 * FT_Read waits at most the read time-out (0: not at all) and reports the
 * bytes that came with FT_OK.
 * Threads: none are created and nothing is locked. */
#ifndef KAVREL_FTDI_D2XX_H
#define KAVREL_FTDI_D2XX_H

#include <stdint.h>

#include "kavrel/export.h"

KAVREL_EXTERN_C_BEGIN

typedef uint32_t FT_HANDLE;
typedef uint32_t FT_STATUS;
typedef uint32_t DWORD;
typedef uint8_t UCHAR;

enum {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_INVALID_BAUD_RATE = 7
};

/* FT_GetDeviceInfoDetail flags */
#define FT_FLAGS_OPENED 1
#define FT_FLAGS_HISPEED 2

/* FT_GetDeviceInfoDetail type */
enum {
    FT_DEVICE_BM = 0,
    FT_DEVICE_AM = 1,
    FT_DEVICE_100AX = 2,
    FT_DEVICE_UNKNOWN = 3,
    FT_DEVICE_2232C = 4,
    FT_DEVICE_232R = 5,
    FT_DEVICE_2232H = 6,
    FT_DEVICE_4232H = 7,
    FT_DEVICE_232H = 8,
    FT_DEVICE_X_SERIES = 9
};

/* FT_OpenEx flags */
#define FT_OPEN_BY_SERIAL_NUMBER 1
#define FT_OPEN_BY_DESCRIPTION 2

/* FT_Purge mask */
#define FT_PURGE_RX 1
#define FT_PURGE_TX 2

/* FT_SetBitMode modes */
#define FT_BITMODE_RESET 0x00
#define FT_BITMODE_ASYNC_BITBANG 0x01
#define FT_BITMODE_MPSSE 0x02
#define FT_BITMODE_SYNC_BITBANG 0x04

/* Text sizes FT_GetDeviceInfoDetail writes at most, terminator included. */
#define FT_SERIAL_NUMBER_SIZE 16
#define FT_DESCRIPTION_SIZE 64

KAVREL_EXPORT FT_STATUS FT_CreateDeviceInfoList(DWORD *count);
KAVREL_EXPORT FT_STATUS FT_GetDeviceInfoDetail(DWORD index, DWORD *flags, DWORD *type, DWORD *id,
                                               DWORD *location_id, char *serial_number, char *description,
                                               FT_HANDLE *handle);
KAVREL_EXPORT FT_STATUS FT_OpenEx(const void *arg, DWORD flags, FT_HANDLE *handle);
KAVREL_EXPORT FT_STATUS FT_Close(FT_HANDLE handle);
KAVREL_EXPORT FT_STATUS FT_ResetDevice(FT_HANDLE handle);
KAVREL_EXPORT FT_STATUS FT_SetUSBParameters(FT_HANDLE handle, DWORD in_transfer_size, DWORD out_transfer_size);
KAVREL_EXPORT FT_STATUS FT_SetEventNotification(FT_HANDLE handle, DWORD mask, void *param);
KAVREL_EXPORT FT_STATUS FT_SetChars(FT_HANDLE handle, UCHAR event_char, UCHAR event_enable, UCHAR error_char,
                                    UCHAR error_enable);
KAVREL_EXPORT FT_STATUS FT_SetTimeouts(FT_HANDLE handle, DWORD read_timeout_ms, DWORD write_timeout_ms);
KAVREL_EXPORT FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, UCHAR latency_ms);
KAVREL_EXPORT FT_STATUS FT_Purge(FT_HANDLE handle, DWORD mask);
KAVREL_EXPORT FT_STATUS FT_SetBaudRate(FT_HANDLE handle, DWORD baud_rate);
KAVREL_EXPORT FT_STATUS FT_SetBitMode(FT_HANDLE handle, UCHAR mask, UCHAR mode);
KAVREL_EXPORT FT_STATUS FT_GetBitMode(FT_HANDLE handle, UCHAR *pins);
KAVREL_EXPORT FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, DWORD *bytes_waiting);
KAVREL_EXPORT FT_STATUS FT_Read(FT_HANDLE handle, void *buffer, DWORD count, DWORD *bytes_read);
KAVREL_EXPORT FT_STATUS FT_Write(FT_HANDLE handle, const void *buffer, DWORD count, DWORD *bytes_written);

KAVREL_EXTERN_C_END

#endif
