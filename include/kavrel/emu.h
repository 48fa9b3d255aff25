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
 *   "ftdi_ports"              FTDI ports the board shows (default 4, 0 to 16); read
 *                             at each listing, so set it before discovery
 * Further settings belong to the models that use them and are listed with
 * those models below.
 *
 * Link diagnostics (revision D):
 *   Reconfiguration controller, words at 0x800400 + 4 x index, one group of
 *   four per function: analog settings 0x800420 (logical channel), 0x800428
 *   (command), 0x80042C (offset), 0x800430 (data); eye monitor (EyeQ)
 *   0x800440 ... 0x800450; streamer 0x8004E0 ... 0x8004F0. Command 1 stores
 *   the data word as the channel's register at the offset, command 2 answers
 *   it in the data word (0 if never written). Every command write is logged
 *   with the channel, offset and data at that moment (kavrel_emu_reconfig_*).
 *   Pattern checker: writing 1 to 0x800020 (with 2 in the mode register
 *   0x800028) measures the point that the eye monitor of the channel last
 *   written to 0x800440 samples (EyeQ phase 1, step 2, mode bit 2 = lower
 *   half; with its control 0 off, the centre phase at step 0) and sets bit 1
 *   of 0x800020 with the counts in 0x80002C/30 (bits) and 0x800034/38
 *   (errors); without a result bit 1 stays clear.
 *   BERB engine: a write to 0x93C000 with bit 0 set starts a scan of channel
 *   (value >> 2) & 0xF, half as its EyeQ mode bit 2 says; once finished, bit 1
 *   of 0x93C000 reads 1 and the 32768-byte block at 0x900000 holds record
 *   p x 64 + s (error count low, high, bit count low, high; words most
 *   significant byte first). The BERB is fed only while the channel's EyeQ
 *   control is 7 and the dwell (0x93C008 low, 0x93C00C high, 64-bit signed)
 *   is positive; otherwise every record is 0.
 *   "eye<c>_centre_phase"     synthetic eye of logical channel c (0..31):
 *                             centre phase 0..31 (default 16)
 *   "eye<c>_width"            open phases on the centre line (default 12);
 *                             the open phases narrow to one at the last open step
 *   "eye<c>_height"           open steps of the upper half at the centre phase,
 *                             step 0 included (default 24)
 *   "eye<c>_lower_height"     the same for the lower half (default 24); the
 *                             vertical opening a scan reports is the sum of both
 *   "eye<c>_no_result_phases" bit mask: the pattern checker gives no result at
 *                             these phases (default 0)
 *                             Outside the eye a point at distance d (phases or
 *                             steps, whichever is larger) has 16^(d-1) errors,
 *                             at most half the bits. Channels from 32 on have no
 *                             eye: the checker gives no result there.
 *   "eye_bits_per_point"      compared bits of each point (default 2^36)
 *   "berb_done_after_polls"   status polls after a start that still read 0
 *                             (0: the first poll reads 1)
 *   "prbs_result0".."prbs_result3"  words 0x94002C..0x940038 the PRBS verifier
 *                             leaves when its run control 0x940020 falls to 0
 *   "cer_lane0_errors".."cer_lane7_errors"  code errors of lane i, read at
 *                             0x80104 + 0x100 x i once the counters were started
 *                             (non-zero write to 0x80000); the total reads
 *                             their sum (0x8000C low word, 0x80010 high word)
 *
 * Fabric PLL and clocks (revision D):
 *   0x801000 mode, 0x801004 status, 0x801008 start, 0x801014 output-counter
 *   setting (stored). Writing 1 to 0x801008 starts a reconfiguration; the
 *   status reads 0 before any start, then 0 for "pll_lock_after_reads" reads
 *   after each start and 1 from the next read on.
 *   MIF memory: a write transfer at 0x801100 replaces its content with the
 *   transfer's bytes as sent (any length); reads at 0x801100 answer it, zeros
 *   past its end. kavrel_emu_mif_memory copies it out.
 *   0x801200 reads the low 32 bits of "reference_clock".
 *   "pll_lock_after_reads"    see above (default 0: the first read after a
 *                             start reads 1)
 *   "reference_clock"         the reference-clock measurement
 *   "pll_starts"              read: starts seen
 *   "pll_counter"             read: 0x801014 as the last start found it
 *
 * Fault kinds (kavrel_emu_fault): the `count` operations of that kind that
 * follow the next `after` ones fail. kavrel_emu_fault_ops tells how many
 * operations a kind has counted since the board was plugged (armed or not),
 * so a test can size a sweep over every transfer of a flow: an operation
 * counted as number n from a point on fails when armed there with after n.
 *   "control"         any vendor request
 *   "register_write"  0xBA requests        "register_read"  0xBB requests
 *   "bulk_in"         one wait on a bulk IN transfer times out (at once, no sleep)
 *   "bulk_in_short"   a bulk IN transfer completes with half the bytes asked
 *   "bulk_out"        a bulk OUT transfer fails; nothing lands
 *   "bulk_out_short"  a bulk OUT transfer moves the first half of its bytes
 *                     (rounded down; they land) and the host sees it come short
 *   "ftdi_write"      an FT_Write accepts half the bytes (rounded down); those
 *                     take effect
 *   "ftdi_write_error" an FT_Write fails with an I/O error and moves nothing
 *   "ftdi_read"       an FT_Read fails with an I/O error and delivers nothing
 *   "ftdi_read_short" an FT_Read delivers at most half the bytes asked
 *   "ftdi_queue"      the pin samples of an FT_Write never reach the receive
 *                     queue (it stops filling)
 *   "ftdi_status"     an FT_GetQueueStatus or FT_GetBitMode call fails with an
 *                     I/O error and reports nothing
 *   "ftdi_config"     an FTDI set-up call that reaches the port (FT_ResetDevice,
 *                     FT_SetUSBParameters, FT_SetChars, FT_SetTimeouts,
 *                     FT_SetLatencyTimer, FT_Purge, FT_SetBaudRate,
 *                     FT_SetBitMode) fails with an I/O error and changes nothing
 *   "ftdi_open"       opening a port fails (FT_OpenEx, or the first use of a
 *                     listed handle, reports FT_DEVICE_NOT_OPENED)
 *   "spi_idle"        the SPI bridge swallows one transaction: it is not
 *                     executed and the bridge answers only idle fill
 *   "unplug"          after `after` transfers of any kind (FTDI calls included)
 *                     the board disappears: listings no longer show it, FX3
 *                     and FTDI side alike, and every transfer fails
 *
 * Capture engine (revision D):
 *   "hardware_trigger"          1 fires the trigger of a capture waiting for it;
 *                               while it stays 1, a capture armed later
 *                               triggers at once (the input is held active)
 *   "software_trigger_ignored"  1: the software trigger is not seen, so a
 *                               capture in mode 2 never triggers
 *   "capture_done_after_polls"  reads of 0x420000 after the trigger that still
 *                               show the capture running (0: the first read
 *                               after the trigger shows it complete)
 *   "capture_armed", "capture_triggered"  read: the engine's state (0 or 1)
 *   "capture_size_words"        read: size field (bits 31..9) of the last arming
 *   "readout_length"            read: last value written to 0x22010004
 *   "readout_starts"            read: readout starts seen
 * A write of 0x420000 with a nonzero size field (bits 31..9) arms a capture
 * and rewinds the capture stream, its bit 0 triggering at once; one with size
 * 0 disarms, and the register then reads as written. A write of 0x420004
 * with bit 2 set, or one that raises bit 10 (0x400), is the software
 * trigger. Reads of 0x420004 show its last written value, with the low byte
 * 0x80 from the trigger until the next arming or stop; while armed, reads of
 * 0x420000 show the arming value with bit 1 set once the capture is
 * complete. 0x908000 with bit 6 (0x40) stops: the capture is neither armed
 * nor triggered any more. Bit 0 of 0x22010000 going from 0 to 1 starts a
 * readout: the capture stream rewinds.
 * Bulk IN transfers take the next bytes of the capture stream. With firmware
 * type 2 or 7, register reads (0xBB) at 0x10000000 .. 0x1FFFFFFF are the
 * capture window: whatever the address, they take the next stream bytes in
 * groups of four, each group reversed (stream bytes 3 2 1 0), so the words
 * w0 w1 of a group read as w1's high byte, w1's low byte, w0's high byte,
 * w0's low byte.
 *
 * Playback engine (revision D):
 *   "playback_state"            read: 0 stopped, 1 playing once, 2 playing in a
 *                               loop, 3 waiting for its trigger
 *   "playback_length"           read: bits 31..4 of the playback control value
 *                               (the played length in units of 16 words)
 *   "playback_starts"           read: rising edges of the start bit seen
 *   "playback_hardware_trigger" 1 fires the trigger of a playback waiting for
 *                               it; while it stays 1, a playback started later
 *                               begins at once
 *   "ddr_write_position"        read: byte offset in DDR where the next pattern
 *                               data lands
 *   "read_controller_words"     read: 16-bit words the DDR read controller was
 *                               last programmed with (twice 0x22010004 when bit 1
 *                               of 0x22010000 rises); 0 after a write of 0x70000
 * Playback control 0x20000: bit 2 rising rewinds the DDR write position to 0;
 * bit 0 rising starts the playback (waiting for its trigger when bit 7 of the
 * trigger control 0x20008 is set then, else playing, in a loop when bit 1 is
 * set), bit 0 clear stops it. While it waits, a write of 0x20008 with bit 2
 * set, or one that raises bit 15 (0x8000), is the trigger. 0x908000 with bit
 * 6 stops it. 0x20004 (binary channel mode) is stored. The model keeps no
 * time: a playback started once shows "playing once" until stopped.
 * Pattern data: bulk OUT transfers (outside an FPGA download) and, with
 * firmware type 3 or 7 (low four bits), register writes (0xBA) to the pattern
 * window 0x20000000 .. 0x2001FFFF land at the DDR write position, which
 * advances. The window is a stream whatever the address; it takes the bulk
 * byte order reversed in every group of four bytes (bytes b3 b2 b1 b0 carry
 * b0 b1 b2 b3; a last partial group lands as it is), so either path leaves
 * the same words in DDR: word i is bytes 2i (low) and 2i+1 (high) of the
 * bulk stream, readable with kavrel_emu_ddr_read from the rewind on.
 *
 * Capture sources (kavrel_emu_set_source; setting one rewinds the stream):
 *   "ramp"   word k of the capture stream, in the order the bulk reads deliver
 *            it, is k mod 65536; k counts from 0 at each readout start.
 *   "tones" or "tones:<setting>;<setting>;..." a converter's output, one tone
 *            per channel. Settings (any order, each optional):
 *              bits=N          resolution, 1..32 (default 16)
 *              format=offset   offset-binary codes (default); format=twos:
 *                              two's complement, N bits wide
 *              seed=N          noise seed (default 0)
 *              pattern=c,c,... channel of each 16-bit word of a row, at
 *                              least one; 0 is a word that reads 0
 *                              (default: 1, one channel)
 *              packing=CcSs[m:l],...  bit layout, the bit-packing syntax of
 *                              the session lists without blanks; replaces
 *                              the word layout
 *              chN=F/A/R       channel N (1..100): frequency F in cycles per
 *                              sample, amplitude A and noise RMS R as
 *                              fractions of full scale (default N/256, 0.5, 0)
 *            Sample i (from 0) of channel c: v = A (2^(N-1) - 1) sin(2 pi F i)
 *            + R 2^(N-1) g, g a standard normal value drawn from (seed, c, i)
 *            only; s = llround(v) limited to -2^(N-1) .. 2^(N-1) - 1; its code
 *            is s + 2^(N-1) (offset) or s mod 2^N (twos).
 *            Word layout: word k is slot k mod L of row k / L (L slots); a
 *            slot of channel c carries the low 16 bits of the code of sample
 *            row * (slots of c per row) + (the slot's rank among them) - 1.
 *            Bit layout: the stream is the group of fields over and over, read
 *            from the most significant bit of word 0 down; in group g the
 *            field CcSs[m:l] carries bits m..l of the code of sample
 *            g * (largest s of c) + s - 1, most significant first; C0 fields
 *            are m - l zero bits, fields of sample 0 zeros.
 *            Generated on demand: no capture is ever held whole.
 *
 * FTDI bridge (both revisions): ports 0, 1, 2 ... with serial <serial8> plus
 * "A", "B", "C" ... and description "KAVREL72 A", "KAVREL72 B" ...
 * (kavrel_emu_ftdi_set_description gives a port another one). Every FT_*
 * call that reaches a port is one transfer to the board (opening, closing
 * and FT_SetEventNotification stay with the host). Opening a port puts it into
 * its reset state: mode 0, outputs high, empty receive queue, read and write
 * time-outs 1000 ms, latency 16 ms, 9600 baud, transfer sizes 4096. Modes:
 *   0  reset: the port is a UART; written bytes leave on its serial line and
 *      nothing comes back
 *   1  asynchronous bit-bang: each written byte sets the output pins; the
 *      host reads the pins with FT_GetBitMode
 *   2  serial engine (MPSSE) on the low pin byte: bit 0 clock, bit 1 data
 *      out, bit 2 data in. Commands may be split across writes.
 *      0x80 value, direction: set the pins; 0x81: answer the pin levels;
 *      0x84 / 0x85 loop-back on / off (data in reads data out); 0x86 with
 *      two divisor bytes, 0x87, 0x8A, 0x8B, 0x8C, 0x8D: accepted, no
 *      effect (the clock rate does not matter here); 0x8E n: n + 1 clock
 *      cycles; 0x8F lo hi: 8 (lo + 256 hi + 1) cycles, no data. Data
 *      shifting, opcodes below 0x80: bit 4 data out, bit 5 data in, bit 1
 *      bits (length byte n: n + 1 bits) instead of bytes (lo hi: lo + 256 hi
 *      + 1 bytes), bit 3 least significant first, bit 2 data in sampled at
 *      the falling edge (else the rising one); with bit 6 (TMS) it is an
 *      unknown command here. A clock cycle runs from the clock's level
 *      and back; data out is set up before it, data in is sampled at its
 *      edge before the device reacts. Bytes read are answered whole: bits
 *      enter at bit 0 moving up (most significant first) or at bit 7 moving
 *      down. Any other command is answered 0xFA and the command byte.
 *   4  synchronous bit-bang: each written byte sets the output pins, and the
 *      levels of all eight pins sampled just before it takes effect go into
 *      the receive queue (one byte back per byte written)
 * Other modes are refused. Pins the bridge does not drive read high unless
 * the device behind the port pulls them low. Going back to mode 0 releases
 * the outputs: the next mode starts with all of them high. A read never
 * waits: what the queue cannot supply is reported at once, as if the read
 * time-out had run out. kavrel_emu_ftdi_written copies up to `capacity`
 * bytes of the port's write log and returns the log's whole length (out may
 * be null).
 *
 * Side channel (port C): bit 0 clock (idles high), bit 1 data to the board,
 * bit 2 data from the board, bit 3 select line 0, bit 4 select line 1 (both
 * active low). Behind each select line a register device with 32768 byte
 * registers (kavrel_emu_side_register / kavrel_emu_side_set_register). It
 * samples its data-in on the rising clock edge and changes its data-out
 * after the falling edge, most significant bit first. Frame, while its
 * select line is low:
 *   byte 0   bit 7: 1 = read, 0 = write; bits 6..0: address bits 14..8
 *   byte 1   address bits 7..0
 *   byte 2   write: stored at the address; read: the register's content,
 *            driven on the data line during this byte
 *   byte 3.. the same at the following addresses (wrapping at 0x7FFF)
 * The device drives 0 during the command bytes and during a write; while it
 * is not selected it leaves the line high. Raising the select line ends the
 * frame; a partial byte is dropped.
 *
 * SPI bridge (port A, both revisions): the FPGA's SPI-slave-to-bus bridge,
 * wired like the side channel (bit 0 clock, bit 1 data to the board, bit 2
 * data from the board) with the same timing, most significant bit first,
 * clocked in synchronous bit-bang or by the serial engine (mode 2). A clock
 * edge that comes with its select line going low does not count, so a frame
 * may begin with the clock low (as the serial engine begins it).
 * It answers on select line 0 (bit 3) only; with select line 1 (bit 4) low
 * nothing drives the data line and it reads high. Its byte stream runs on
 * across select pulses (an answer not yet clocked out goes on in the next
 * frame). Bytes in, in layers:
 *   bridge layer   0x4A idle, dropped; 0x4D: the next byte XOR 0x20
 *   packets        0x7A starts a packet (dropping an unfinished one);
 *                  0x7C: the next byte is the channel number (ignored);
 *                  0x7D: the next byte XOR 0x20; 0x7B: the next byte is the
 *                  packet's last; bytes outside a packet are ignored
 *   transaction    8-byte header: code, 0, byte count (2 bytes), address
 *                  (4 bytes), most significant first; then a write's data
 *   0x04  write with incrementing address: stores the data bytes that came
 *         (at most the count); answers 0x84 0x00 and the count stored (2 bytes)
 *   0x14  read with incrementing address: answers the count bytes (a count
 *         of 0 gets no answer: a packet cannot be empty)
 *   other codes touch nothing and answer code | 0x80, 0, 0, 0; a packet
 *   shorter than its header gets no answer.
 * An answer starts two idle bytes after the request's last byte: 0x7A,
 * no channel byte, bytes 0x7A to 0x7D as 0x7D and the byte XOR 0x20, 0x7B
 * before the last byte; then 0x4A and 0x4D go as 0x4D and the byte XOR 0x20.
 * With nothing to answer the bridge sends 0x4A.
 * The bus behind it (kavrel_emu_avalon_read / kavrel_emu_avalon_write, which
 * access it as a transaction does): 32-bit byte addresses, an access wraps
 * from 0xFFFFFFFF to 0. Bytes read 0 until written, except in
 *   0x40000000 .. 0x4FFFFFFF  the FPGA register file: bus address
 *            0x40000000 + a is byte (a mod 4) of register a - (a mod 4), most
 *            significant first (so 4 bytes read a register's value as the FX3
 *            path sends it). An access of whole registers is one register
 *            file transfer (windows and side effects as over the FX3);
 *            parts of a register are read, or read, changed and written
 *            back, register by register.
 * The earlier board's bus also holds
 *   0x801100 .. 0x8020FF  the clock table: a write at 0x801100 replaces it
 *            with the bytes sent, a write further in lands at its offset;
 *            reads answer it, zeros past its end (kavrel_emu_clock_table).
 *   0x810000 .. 0x817FFF  the BER result block: record p x 64 + s (phase
 *            0..31, step 0..63) of 16 bytes, the error count then the
 *            compared-bit count of that point of the synthetic eye of
 *            logical channel "ber_eye_channel", each 64-bit little-endian.
 *            It holds the upper half of the eye, or the lower half while
 *            "ber_lower_half" is 1; a read that reaches the block's last
 *            byte switches to the other half. Writes change nothing.
 *   "ber_eye_channel"         channel whose eye the block holds (default 0)
 *   "ber_lower_half"          1: the block holds the lower half (default 0)
 *
 * JTAG chain (port D, earlier board), in asynchronous bit-bang: bit 0 TCK,
 * bit 1 TDI, bit 2 TDO (driven by the board), bit 3 TMS. One IEEE 1149.1 TAP
 * controller (TMS and TDI sampled on the rising TCK edge; capture and shift
 * act on that edge, update on the falling edge, when TDO also changes; TDO
 * reads 1 outside SHIFT_IR and SHIFT_DR) drives the chain TDI -> FPGA ->
 * TDO. The FPGA: 10-bit instruction register capturing 0x155; after a TAP
 * reset the instruction is IDCODE. Instructions:
 *   0x3FF  BYPASS (so is every code not listed here): one bit, captures 0
 *   0x006  IDCODE: 32 bits, captures "jtag_idcode"
 *   0x002  program: loading it starts a new configuration (the FPGA is no
 *          longer configured, the received image is emptied); every bit
 *          shifted in SHIFT_DR is recorded: the first 17408 are the lead-in,
 *          the image is the bits after them taken eight at a time, least
 *          significant first, a trailing partial byte dropped; TDO reads 0
 *   0x003  start-up: after 200 TCK cycles in RUN/IDLE under it, an image of
 *          at least one byte configures the FPGA ("fpga_configured" 1),
 *          unless "jtag_config_fail" is 1
 *   0x004  check status: 2331 bits (three cells for each of 777 pins),
 *          captured as 0 except bit 1348 from the TDO end, the
 *          configuration-done bit ("fpga_configured")
 *   "jtag_idcode"          the FPGA's IDCODE (default 0x029310DD)
 *   "jtag_extra_bypass"    1: a second device sits between the FPGA and TDO;
 *                          its instruction register also captures 0x155 and
 *                          its data path is always one bypass bit
 *   "jtag_config_fail"     1: start-up never configures, the done bit stays 0
 *   "jtag_image_bytes"     read: bytes of the image received under the last
 *                          program instruction
 *   "jtag_image_checksum"  read: FNV-1a 32 of those bytes
 *   "jtag_program_bits"    read: bits shifted in under the last program
 *                          instruction, lead-in included
 * kavrel_emu_jtag_image copies up to `capacity` bytes of that image and
 * returns its whole length (out may be null; 0 for a board without the chain).
 *
 * The usbfs face: in a process run under umockdev-wrapper with
 * KAVREL_EMU_USBFS=1 (decided when kavrel_emu loads, before any libusb_init
 * or ftdi_new), every plugged board is also a pair of kernel-level USB
 * devices: its FX3 as 04B4:00F3 (revision D; SuperSpeed, bulk OUT 0x01 and
 * IN 0x81 of 1024-byte packets) and its bridge as an FT4232H (0403:6011,
 * bcdDevice 0x0800, interfaces A-D, serial string the board's serial,
 * product "KAVREL72"). libusb-1.0 and libftdi1 reach them as hardware and
 * the virtual backends then list no board. Unplugging removes the devices:
 * later transfers fail with ENODEV, pending ones when their time-out runs
 * out. Faults apply as on the virtual face, but a partial "ftdi_write"
 * (libftdi1 sends the rest), "ftdi_ports" other than 4, port descriptions
 * and the port time-outs and transfer sizes of kavrel_emu_ftdi_port_state
 * (libftdi1 keeps them on the host) are virtual-face only. Settings there:
 *   "usbfs_urbs"              read: URBs the host submitted to the board's devices
 *   "usbfs_max_in_flight"     read: most bulk URBs in flight at once
 *   "usbfs_bulk_urbs"         read: bulk URBs submitted
 *   "usbfs_bulk_bytes"        read: their buffer bytes
 *   "usbfs_usb2"              1: the FX3 enumerates again at high speed (USB 2)
 *   "usbfs_no_bulk_in"        1: the FX3 enumerates again without its bulk IN endpoint
 *   "usbfs_unanswered_requests"  the next this many vendor requests to the FX3
 *                             never end (the board does not see them): the host
 *                             times out and discards them; counts down
 *
 * Threads: none are created here; one lock guards every board, since under
 * the usbfs face umockdev's worker thread runs the models while the host's
 * thread calls these functions. */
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

/* Settings the host gave an FTDI port. */
typedef struct {
    uint32_t baud_rate;
    uint32_t read_timeout_ms;
    uint32_t write_timeout_ms;
    uint32_t in_transfer_size;
    uint32_t out_transfer_size;
    uint8_t latency_ms;
    uint8_t event_char;
    uint8_t event_enable;
    uint8_t error_char;
    uint8_t error_enable;
} kavrel_emu_ftdi_config;

/* One FTDI port as it stands. */
typedef struct {
    int32_t open;
    uint8_t mode;      /* FT_SetBitMode mode */
    uint8_t direction; /* 1 = output; 0 in mode 0 */
    uint8_t pins;      /* levels of the eight pins */
    uint32_t queued;   /* bytes in the receive queue */
    uint32_t resets;   /* FT_ResetDevice calls */
    uint32_t writes;   /* FT_Write calls the port took */
    uint32_t reads;    /* FT_Read calls the port answered */
    kavrel_emu_ftdi_config config;
} kavrel_emu_ftdi_port;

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

/* revision 1 = rev D, 0 = earlier; board id >= 0, or -1 */
KAVREL_EXPORT int kavrel_emu_plug(const char *serial8, int32_t revision);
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
/* bytes the host wrote to a port */
KAVREL_EXPORT size_t kavrel_emu_ftdi_written(int32_t board, int32_t port, uint8_t *out, size_t capacity);
KAVREL_EXPORT void kavrel_emu_ftdi_clear(int32_t board, int32_t port);
KAVREL_EXPORT size_t kavrel_emu_ddr_read(int32_t board, uint64_t word_offset, uint16_t *out, size_t words);
KAVREL_EXPORT int kavrel_emu_fault(int32_t board, const char *kind, uint32_t after, uint32_t count);
/* Operations the fault kind has counted so far (see the fault kinds); 0 for
 * an unknown board or kind. */
KAVREL_EXPORT uint64_t kavrel_emu_fault_ops(int32_t board, const char *kind);

/* FTDI ports and the side-channel devices; 0, or -1 for an unknown board,
 * port, select line (0 or 1) or address (0 to 0x7FFF). */
KAVREL_EXPORT int kavrel_emu_ftdi_set_description(int32_t board, int32_t port, const char *description);
KAVREL_EXPORT int kavrel_emu_ftdi_port_state(int32_t board, int32_t port, kavrel_emu_ftdi_port *out);
KAVREL_EXPORT int kavrel_emu_side_register(int32_t board, int32_t select_line, uint32_t address, uint8_t *value);
KAVREL_EXPORT int kavrel_emu_side_set_register(int32_t board, int32_t select_line, uint32_t address, uint8_t value);

/* The bus behind the SPI bridge, as a transaction reaches it: 0, or -1 for
 * an unknown board or a null pointer with a count above 0. */
KAVREL_EXPORT int kavrel_emu_avalon_read(int32_t board, uint32_t address, uint8_t *out, size_t count);
KAVREL_EXPORT int kavrel_emu_avalon_write(int32_t board, uint32_t address, const uint8_t *data, size_t count);

/* Every vendor request, in order. */
KAVREL_EXPORT size_t kavrel_emu_control_count(int32_t board);
KAVREL_EXPORT int kavrel_emu_control_at(int32_t board, size_t index, kavrel_emu_control *out);
/* Length of every bulk OUT transfer, in order. */
KAVREL_EXPORT size_t kavrel_emu_bulk_out_count(int32_t board);
KAVREL_EXPORT int kavrel_emu_bulk_out_at(int32_t board, size_t index, uint32_t *length);

/* Reconfiguration controller groups. */
enum {
    KAVREL_EMU_RECONFIG_ANALOG = 0,      /* analog (PMA) settings, 0x800420 */
    KAVREL_EMU_RECONFIG_EYE_MONITOR = 1, /* EyeQ, 0x800440 */
    KAVREL_EMU_RECONFIG_STREAMER = 2     /* streamer, 0x8004E0 */
};

/* One write to a group's command word, with the group's other words at that
 * moment (for a read command, data is the value answered). */
typedef struct {
    int32_t group;
    uint32_t channel;
    uint32_t command;
    uint32_t offset;
    uint32_t data;
} kavrel_emu_reconfig_command;

/* Every command write, in order; cleared only by kavrel_emu_reconfig_clear. */
KAVREL_EXPORT size_t kavrel_emu_reconfig_count(int32_t board);
KAVREL_EXPORT int kavrel_emu_reconfig_at(int32_t board, size_t index, kavrel_emu_reconfig_command *out);
KAVREL_EXPORT void kavrel_emu_reconfig_clear(int32_t board);
/* A controller register of one channel as write commands left it: 0, or -1
 * if it was never written. */
KAVREL_EXPORT int kavrel_emu_reconfig_value(int32_t board, int32_t group, uint32_t channel, uint32_t offset,
                                            uint32_t *value);

/* The MIF memory (bytes of the last transfer at 0x801100): copies up to
 * `capacity` bytes and returns the whole length (out may be null); 0 for an
 * unknown board. */
KAVREL_EXPORT size_t kavrel_emu_mif_memory(int32_t board, uint8_t *out, size_t capacity);

/* The image the FPGA received over JTAG (see above). */
KAVREL_EXPORT size_t kavrel_emu_jtag_image(int32_t board, uint8_t *out, size_t capacity);

/* The earlier board's clock table at bus address 0x801100, copied as the MIF
 * memory is; 0 for an unknown board or a revision-D board. */
KAVREL_EXPORT size_t kavrel_emu_clock_table(int32_t board, uint8_t *out, size_t capacity);

KAVREL_EXTERN_C_END

#endif
