/* kavrel_emu: virtual KAVREL72 boards.
 *
 * A plugged board answers through the same transfers a real board does: FX3
 * vendor requests and bulk endpoints (revision D) reached through the USB
 * layer, and the four FTDI bridge ports reached through the FTDI layer. It
 * records what the host did so that tests can check it. Nothing exists until
 * a program plugs a board, so with real hardware nothing changes.
 *
 * Board ids are integers >= 0, never reused within a process.
 *
 * Named settings (kavrel_emu_set / kavrel_emu_get; 0 is the default unless
 * stated):
 *   "firmware_type"           whole value of register 0x2000014 (low 4 bits: type)
 *   "family"                  bits 3..0 of register 0x2000010
 *   "firmware_version"        bits 11..4 of register 0x2000010
 *   "fpga_done_after_polls"   download status reads 1 only from this poll on
 *                             (0: the first poll after the whole image arrived)
 *   "fpga_configured"         read: 1 once a complete image was loaded
 *   "fpga_image_bytes"        read: bytes of the last complete download (trailer included)
 *   "fpga_image_checksum"     read: FNV-1a 32 of those bytes
 *   "fx3_resets"              read: device resets the FX3 has seen
 *   "board_resets"            read: pulses of the board reset register 0x2000000
 *   "bootloader_absent"       1: the FX3 boot loader does not answer 0xA0
 *   "fx3_ram_bytes"           read: bytes written to FX3 RAM through the boot loader
 *   "fx3_ram_checksum"        read: sum of the 32-bit little-endian words written there
 *   "fx3_ram_entry"           read: address the boot loader jumped to, -1 before a jump
 *   "ftdi_ports"              FTDI ports the board shows (default 4)
 * Further settings belong to the models that use them and are listed with
 * those models below.
 *
 * Fault kinds (kavrel_emu_fault): the `count` operations of that kind that
 * follow the next `after` ones fail.
 *   "control"         any vendor request
 *   "register_write"  0xBA requests        "register_read"  0xBB requests
 *   "bulk_in"         one wait on a bulk IN transfer times out (at once, no sleep)
 *   "bulk_in_short"   a bulk IN transfer completes with half the bytes asked
 *   "bulk_out"        a bulk OUT transfer fails
 *   "unplug"          after `after` transfers of any kind the board disappears:
 *                     listings no longer show it and every transfer fails
 *
 * Capture sources (kavrel_emu_set_source):
 *   "ramp"   word k of the capture stream, in the order the bulk reads deliver
 *            it, is k mod 65536; k counts from 0 at each readout start.
 *
 * Threads: none; not to be called concurrently with the libraries. */
#ifndef KAVREL_EMU_H
#define KAVREL_EMU_H

#include <stddef.h>
#include <stdint.h>

#include "kavrel/export.h"

KAVREL_EXTERN_C_BEGIN

typedef struct {
    uint32_t address; /* register address (wValue << 16 | wIndex) */
    uint32_t value;   /* first 4 data bytes, most significant first, zero-padded */
    uint32_t length;  /* data-stage length in bytes */
    int32_t write;    /* 1 = 0xBA write, 0 = 0xBB read */
} kavrel_emu_access;

/* One vendor request as the FX3 saw it (any request code). */
typedef struct {
    uint8_t request;
    uint8_t device_to_host; /* 1 = IN */
    uint16_t value;
    uint16_t index;
    uint16_t length;        /* data-stage length asked */
    uint8_t data[8];        /* first data bytes (sent, or answered), zero-padded */
    int32_t ok;             /* 0 when the board failed the request */
} kavrel_emu_control;

KAVREL_EXPORT int kavrel_emu_plug(const char *serial8, int32_t revision); /* 1 = rev D, 0 = earlier; board id >= 0, or -1 */
KAVREL_EXPORT int kavrel_emu_unplug(int32_t board);                       /* 0, or -1 */
KAVREL_EXPORT void kavrel_emu_unplug_all(void);
KAVREL_EXPORT int kavrel_emu_set(int32_t board, const char *name, int64_t value); /* 0, or -1 for an unknown name */
KAVREL_EXPORT int kavrel_emu_get(int32_t board, const char *name, int64_t *value);
KAVREL_EXPORT int kavrel_emu_set_source(int32_t board, const char *description); /* capture data source */
KAVREL_EXPORT size_t kavrel_emu_access_count(int32_t board);
KAVREL_EXPORT int kavrel_emu_access_at(int32_t board, size_t index, kavrel_emu_access *out);
/* Clears the register access log, the vendor-request log and the bulk OUT log. */
KAVREL_EXPORT void kavrel_emu_access_clear(int32_t board);
KAVREL_EXPORT int kavrel_emu_register(int32_t board, uint32_t address, uint32_t *value); /* current content */
KAVREL_EXPORT size_t kavrel_emu_ftdi_written(int32_t board, int32_t port, uint8_t *out, size_t capacity); /* bytes the host wrote to port 0..3 */
KAVREL_EXPORT void kavrel_emu_ftdi_clear(int32_t board, int32_t port);
KAVREL_EXPORT size_t kavrel_emu_ddr_read(int32_t board, uint64_t word_offset, uint16_t *out, size_t words);
KAVREL_EXPORT int kavrel_emu_fault(int32_t board, const char *kind, uint32_t after, uint32_t count);

/* Every vendor request, in order. */
KAVREL_EXPORT size_t kavrel_emu_control_count(int32_t board);
KAVREL_EXPORT int kavrel_emu_control_at(int32_t board, size_t index, kavrel_emu_control *out);
/* Length of every bulk OUT transfer, in order. */
KAVREL_EXPORT size_t kavrel_emu_bulk_out_count(int32_t board);
KAVREL_EXPORT int kavrel_emu_bulk_out_at(int32_t board, size_t index, uint32_t *length);

KAVREL_EXTERN_C_END

#endif
