/* hostlink: access to the board's FX3 USB controller.
 *
 * The library keeps one device list ("device object") and at most one open
 * device; every function works on that device. Calling order:
 * Get_Device_List, Initialize_FX3, transfers, Close_FX3.
 *
 * Threads: the library creates none and locks nothing; calls must not
 * overlap. (libusb-1.0 runs an event thread of its own from its first use.) */
#ifndef KAVREL_HOSTLINK_H
#define KAVREL_HOSTLINK_H

#include <stdint.h>

#include "kavrel/export.h"

KAVREL_EXTERN_C_BEGIN

enum {
    HOSTLINK_OK = 0,
    HOSTLINK_FAILED = 1,               /* no device listed / control transfer or download request failed */
    HOSTLINK_FPGA_NOT_DONE = 6001,     /* ten status polls never reported completion */
    HOSTLINK_NO_DEVICE_LIST = 6002,    /* Initialize_FX3 before Get_Device_List */
    HOSTLINK_ALREADY_OPEN = 6003,
    HOSTLINK_OPEN_FAILED = 6004,
    HOSTLINK_WRITE_FAILED = 6005,      /* register write request failed */
    HOSTLINK_READ_FAILED = 6006,       /* register read request failed */
    HOSTLINK_NO_CONTROL_ENDPOINT = 6007,
    HOSTLINK_BULK_READ_FAILED = 6008,  /* bulk read did not complete, or completed short */
    HOSTLINK_BULK_WRITE_FAILED = 6009, /* bulk write failed, or nothing to stream */
    HOSTLINK_FILE_ERROR = 6010,        /* an image file cannot be opened or read */
    HOSTLINK_BAD_IMAGE = 6011,         /* Dwld_Fw_To_FX3_RAM: not a valid FX3 boot image */
    HOSTLINK_RAM_WRITE_FAILED = 6012   /* Dwld_Fw_To_FX3_RAM: a boot-loader transfer failed */
};

/* The most FX3 devices Get_Device_List lists. */
#define HOSTLINK_MAX_DEVICES 255

/* Lists the FX3 devices. Appends each device's first 8 serial characters and
 * a comma to serial_list, and its first 12 identification characters and a
 * comma to id_list (the caller passes them empty, sized for 9 and 13
 * characters per device plus the terminator). A device that cannot be opened
 * or does not answer leaves an empty entry (just the comma), so positions in
 * the lists stay device indexes. At most HOSTLINK_MAX_DEVICES are listed. Returns 0,
 * or 1 when no device is present (the lists are then unchanged). No device
 * is open afterwards. */
KAVREL_EXPORT int32_t Get_Device_List(int32_t *count, char *serial_list, char *id_list);
KAVREL_EXPORT int32_t Initialize_FX3(int32_t index);
KAVREL_EXPORT int32_t Close_FX3(void);
KAVREL_EXPORT int32_t Reset_FX3(void);

/* Vendor requests 0xBA / 0xBB: address bits 31..16 in wValue, 15..0 in wIndex;
 * the data stage is the caller's bytes in order (4 for a register, longer
 * blocks for memory windows, at most 65535). */
KAVREL_EXPORT int32_t Write_U32_register(uint32_t address, const uint8_t *data, uint32_t count);
KAVREL_EXPORT int32_t Read_U32_register(uint32_t address, uint8_t *data, uint32_t count);

/* Any vendor request; 0 on success, 1 on failure. */
KAVREL_EXPORT int32_t ControlTransfer_Out(uint8_t request, uint16_t value, uint16_t index,
                                          const uint8_t *data, uint32_t count);
KAVREL_EXPORT int32_t ControlTransfer_In(uint8_t request, uint16_t value, uint16_t index, uint8_t *data,
                                         uint32_t count);

/* One bulk OUT transfer of the whole buffer: 0 or 6009. */
KAVREL_EXPORT int32_t Write_To_FPGA(uint32_t count, const uint8_t *data);
/* One bulk IN transfer straight into the buffer, waited on up to three times
 * for 3000 ms with a device reset between the waits. 0, or 6008: the
 * transfer could not start, did not complete, or completed with fewer bytes
 * than asked (the caller's buffer would otherwise hold stale bytes). */
KAVREL_EXPORT int32_t Read_From_FPGA(uint32_t count, uint8_t *data);

/* Streams the first `count` bytes of the file in 65536-byte bulk transfers:
 * 0, 6009 (a chunk failed or count is 0), 6010 (file cannot be opened or is
 * shorter than count). */
KAVREL_EXPORT int32_t Write_File_To_FPGA(uint32_t count, const char *path);
/* FPGA download: 0 done, 1 a vendor request failed, 6009 a bulk write failed,
 * 6001 never completed, 6010 the image file cannot be opened. */
KAVREL_EXPORT int32_t FPGA_FPP_Fw_Dwnld(const char *path);
/* Loads an FX3 boot image ("CY" header, sections, checksum) into the RAM of
 * device 0 through its boot loader (vendor request 0xA0) and starts it.
 * 0; 1 no device 0 or no boot loader; 6010 file cannot be opened; 6011 not a
 * valid image; 6012 a boot-loader transfer failed. */
KAVREL_EXPORT int32_t Dwld_Fw_To_FX3_RAM(const char *path);

/* Overlapped bulk transfers, for a caller that keeps the link busy: up to
 * HOSTLINK_SLOTS transfers in flight at once, each into or out of its slot's
 * own buffer of HOSTLINK_SLOT_BYTES (kept while the device is open; the
 * kernel's DMA memory where it offers it). Each transfer carries the 10000 ms
 * endpoint time-out. A failed wait, Reset_FX3 and Close_FX3 cancel and take
 * back every transfer in flight before they go on. */
#define HOSTLINK_SLOTS 4
#define HOSTLINK_SLOT_BYTES (512u * 1024u)

/* The slot's buffer, or NULL when no device is open or the slot is not 0..3. */
KAVREL_EXPORT uint8_t *hostlink_slot_buffer(int32_t slot);
/* Starts a bulk read of `count` bytes into the slot's buffer: 0, or 6008 (no
 * device, no bulk IN endpoint, slot busy, count 0 or above the slot size, or
 * the transfer could not start). */
KAVREL_EXPORT int32_t hostlink_read_begin(int32_t slot, uint32_t count);
/* Starts a bulk write of the first `count` bytes of the slot's buffer: 0 or 6009. */
KAVREL_EXPORT int32_t hostlink_write_begin(int32_t slot, uint32_t count);
/* Waits for the slot's transfer: 0 when all its bytes moved; else 6008 for a
 * read, 6009 for a write (failed, short, or not done within 10000 ms), and
 * every transfer in flight has been cancelled. */
KAVREL_EXPORT int32_t hostlink_wait(int32_t slot);
/* Waits for the slot's read as Read_From_FPGA waits for its own: up to three
 * waits of 3000 ms; after each of the first two that do not see it end,
 * every transfer in flight is taken back, the device reset and this read
 * started again, and *restarted (when given) becomes 1: the reads of the
 * other slots are then no longer in flight. 0 when all its bytes came;
 * else 6008 and every transfer in flight has been cancelled. */
KAVREL_EXPORT int32_t hostlink_read_wait(int32_t slot, int32_t *restarted);
/* Cancels every transfer in flight and takes it back. */
KAVREL_EXPORT void hostlink_cancel(void);

KAVREL_EXTERN_C_END

#endif
