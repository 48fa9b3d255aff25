// Until the FTDI backends exist, the layer sees no FTDI device.
#include "kavrel/ftdi_d2xx.h"

extern "C" {

// Reports success with a count of zero, so an enumerating caller sees an empty system and not an
// error. A null count is accepted here and simply not written.
FT_STATUS FT_CreateDeviceInfoList(DWORD* count) {
    if (count) *count = 0;
    return FT_OK;
}
// The list is always empty, so every index is out of range. The output parameters are left
// untouched.
FT_STATUS FT_GetDeviceInfoDetail(DWORD, DWORD*, DWORD*, DWORD*, DWORD*, char*, char*, FT_HANDLE*) {
    return FT_DEVICE_NOT_FOUND;
}
FT_STATUS FT_OpenEx(const void*, DWORD, FT_HANDLE*) { return FT_DEVICE_NOT_FOUND; }
// FT_OpenEx never hands out a handle, so any value passed here or below is invalid. FT_Read and
// FT_Write return without writing their byte counts.
FT_STATUS FT_Close(FT_HANDLE) { return FT_INVALID_HANDLE; }
FT_STATUS FT_ResetDevice(FT_HANDLE) { return FT_INVALID_HANDLE; }
FT_STATUS FT_SetUSBParameters(FT_HANDLE, DWORD, DWORD) { return FT_INVALID_HANDLE; }
FT_STATUS FT_SetEventNotification(FT_HANDLE, DWORD, void*) { return FT_INVALID_HANDLE; }
FT_STATUS FT_SetChars(FT_HANDLE, UCHAR, UCHAR, UCHAR, UCHAR) { return FT_INVALID_HANDLE; }
FT_STATUS FT_SetTimeouts(FT_HANDLE, DWORD, DWORD) { return FT_INVALID_HANDLE; }
FT_STATUS FT_SetLatencyTimer(FT_HANDLE, UCHAR) { return FT_INVALID_HANDLE; }
FT_STATUS FT_Purge(FT_HANDLE, DWORD) { return FT_INVALID_HANDLE; }
FT_STATUS FT_SetBaudRate(FT_HANDLE, DWORD) { return FT_INVALID_HANDLE; }
FT_STATUS FT_SetBitMode(FT_HANDLE, UCHAR, UCHAR) { return FT_INVALID_HANDLE; }
FT_STATUS FT_GetBitMode(FT_HANDLE, UCHAR*) { return FT_INVALID_HANDLE; }
FT_STATUS FT_GetQueueStatus(FT_HANDLE, DWORD*) { return FT_INVALID_HANDLE; }
FT_STATUS FT_Read(FT_HANDLE, void*, DWORD, DWORD*) { return FT_INVALID_HANDLE; }
FT_STATUS FT_Write(FT_HANDLE, const void*, DWORD, DWORD*) { return FT_INVALID_HANDLE; }

}  // extern "C"
