/* KAVREL72 board libraries: brdctl_revd (revision-D board) and brdctl_early
 * (earlier revision). Both export the functions below with these names and
 * C types; brdctl_early exports the subset its board supports (its own set is
 * marked "earlier board" where it differs).
 *
 * Every function returns a signed 32-bit status: 0 is success, except
 * KAVREL72BrdCtrl_Load_Firmware, whose success value is 20. Other results go
 * through caller-supplied pointers. Buffers belong to the caller.
 *
 * Threads: the libraries create no threads and take no locks. All state is
 * process-global, so calls must come from one thread at a time. */
#ifndef KAVREL_BRDCTL_H
#define KAVREL_BRDCTL_H

#include <stdint.h>

#include "kavrel/export.h"

KAVREL_EXTERN_C_BEGIN

/* ---- Status codes produced by the board libraries ------------------------
 * Statuses of the FX3 access library (1, 6001..6009, see hostlink.h) and of
 * the FTDI layer (1..7, see ftdi_d2xx.h) are passed through unchanged. */
enum {
    KAVREL_OK = 0,
    KAVREL_SHORT_READ = 8,          /* side-channel read returned fewer bytes */
    KAVREL_READ_TIMEOUT = 9,        /* expected bytes never queued in time */
    KAVREL_SHORT_WRITE = 10,        /* bridge accepted fewer bytes */
    KAVREL_NOT_FOUND = 19,          /* discovery or connection failed */
    KAVREL_FIRMWARE_LOADED = 20,    /* success value of Load_Firmware */
    KAVREL_NO_BOARD = 101,          /* no current board / index out of range */
    KAVREL_CAPTURE_TIMEOUT = 102,   /* capture did not complete in time */
    KAVREL_NO_DAC_SESSION = 103,    /* no board for the queries / no DAC session */
    KAVREL_FILE_ERROR = 107,        /* capture or pattern file cannot be opened */
    KAVREL_JTAG_NO_IR_LENGTH = 109, /* chain device not in the device table */
    KAVREL_JTAG_CHAIN_MISMATCH = 110,
    KAVREL_JTAG_FILE_ERROR = 111,   /* programming file cannot be opened */
    KAVREL_JTAG_CONFIG_FAILED = 113,/* three attempts at one device failed */
    KAVREL_LIST_MISMATCH = 114,     /* name and value lists differ in length */
    KAVREL_BAD_PLL_MODE = 122,      /* Configure_PLL mode not 1, 2 or 3 */
    KAVREL_NO_START_OF_PACKET = 123,/* SPI bridge answer without start byte */
    KAVREL_BEYOND_LIMITS = 124,     /* input beyond what the library can hold */
    KAVREL_UPLOAD_ORDER = 125,      /* pattern upload out of order (see the uploads) */
    KAVREL_PATTERN_TOO_SHORT = 126  /* pattern file shorter than what playback plays */
};

/* A capture or pattern that does not fit the DDR: this bit pattern OR a size
 * in units of 1024. */
#define KAVREL_TOO_LARGE 0x7C000000

/* ---- Board discovery and connection -------------------------------------
 * Get_KAVREL72_EVM considers the first 100 FTDI devices, so at most 25
 * boards; serial_list needs 9 characters per board and the terminator (226
 * bytes hold every case). list_length is the length of the list written.
 * InitKAVREL72_EVM pairs the board serial with the FX3 device list; an FX3
 * device that did not answer keeps its position and never matches.
 * Open_KAVREL72_Ports: an index outside 0..board_count-1 or beyond the
 * 100-record table gets 101 and leaves no board current.
 * Earlier board: InitKAVREL72_EVM opens nothing and writes 1 through
 * fx3_device_count (null: 124). Selecting a board also makes its port D the
 * current bridge of the JTAG engine and picks the bit-bang SPI transport;
 * closing, and a selection that closed the board before it, leave no
 * bridge current. Get_Family_ID writes 3, even without a current board (then
 * 103); Get_Firmware_version writes 0xFF and returns 0. */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Get_KAVREL72_EVM(int32_t *board_count, char *serial_list,
                                                       int32_t *list_length);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_InitKAVREL72_EVM(const char *board_serial, void *unused,
                                                       int32_t *fx3_device_count);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Open_KAVREL72_Ports(int32_t board_index, int32_t board_count);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Close_KVR_Ports(void);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Close_Session(void);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Get_DLL_Version(int32_t *first, int32_t *second);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Get_Family_ID(uint8_t *family);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Get_Firmware_version(uint8_t *version);
/* Both do nothing and return 0 (one function). Earlier board: Deassert_Capture
 * returns 101 without a current board, and FTDI_DevStatus is one of the
 * eleven names of the function that does nothing (see Read_Register). */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_FTDI_DevStatus(void);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Deassert_Capture(void);

/* ---- FTDI side channel (port C) ------------------------------------------
 * The host puts port C into synchronous bit-bang mode (FT_SetBitMode) with
 * pins 0, 1, 3 and 4 as outputs; these functions do not. Transfers longer
 * than the 655360-byte bit-bang buffer allows (40959 data bytes) get 124 and
 * nothing is sent; tx and rx may be the same buffer, and both may be null
 * for a count of 0. */
KAVREL_EXPORT int32_t Config_Register_Write_Read(const uint8_t *tx, uint32_t count, uint32_t timeout_ms,
                                                 uint8_t *rx);
KAVREL_EXPORT int32_t Set_PortC(uint8_t value);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Clear_Buffer(void);

/* ---- Registers, firmware load, reset --------------------------------------
 * Values travel most significant byte first; 1 to 4 bytes per access (other
 * byte counts get 124 without a transfer). Read_Register and Write_Register
 * are aliases of the _FX3 names.
 * Earlier board: no _FX3 names; Read_Register, Write_Register, Reset_Board,
 * Write_Config2, FTDI_DevStatus, Altera_Streamer_Based_Config and the five
 * test-pattern functions are eleven names of one function that ignores its
 * arguments, changes nothing (not *value either) and returns 0;
 * Stop_current_operation and write_reconfiguration are two names of one
 * that does nothing and returns 0. */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Read_Register(uint32_t address, uint32_t *value, int32_t byte_count);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Read_Register_FX3(uint32_t address, uint32_t *value,
                                                        int32_t byte_count);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Write_Register(uint32_t address, uint32_t value, int32_t byte_count);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Write_Register_FX3(uint32_t address, uint32_t value,
                                                         int32_t byte_count);
/* 20 on success; otherwise the download's code (see FPGA_FPP_Fw_Dwnld in
 * hostlink.h, including HOSTLINK_FILE_ERROR for an image that cannot be
 * opened). Earlier board: JTAG configuration over port D of the selected
 * board, progress and failures printed (standard output and error): 20;
 * 101 no board selected; 109, 110, 111 (also for a path that is no
 * regular file: a folder, a pipe), 113 as named above, leaving port D
 * in asynchronous bit-bang; 124 a null path. After configuration port D is
 * reopened by its serial number and set up for the data path (synchronous
 * bit-bang, all pins outputs, 8000000 baud); when that fails the result is
 * the D2XX status (1..7) of the call that failed: the FPGA is configured but
 * the port is not usable. A port that could not be reopened stays the
 * current bridge (its handle opens it again on its next use), so a plain
 * retry of Load_Firmware works. Every pin write and read of the engine is
 * examined: an attempt during which one failed, or a write moved fewer
 * bytes than asked, does not count as configured (so three such attempts
 * give 113), a failing chain check gives the access's status (10 for a
 * short write), and a failing set-up of port D for the engine gives its
 * D2XX status. */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Load_Firmware(const char *path);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Reset_Board(void);

/* ---- ADC session ---------------------------------------------------------- */
/* Session initialisation (ADC here, DAC below): `names` and `values` are
 * parallel lists, entries separated by line feeds. On success both are cut in
 * place (each entry blank-free and zero-terminated, names lower-cased).
 * 101: no current board. 114: the lists differ in length; only the session's
 * start values are applied. 124: a null list, or a list beyond what the
 * board record holds (ADC: 999 entries of 999 characters; DAC: 5999 of 2003;
 * plus each structured value's own limit); the record stays as it was, and
 * so do the lists when their entry count or length was the reason. */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Initialize_ADC_Session(char *names, char *values);
/* Programs lane mapping, polarities, the JESD204B receiver and the session's
 * register list (each triple printed to standard output, then written with
 * its own byte count). 124: a null argument, more lane pairs than the record
 * holds, or a register list of more than 30 triples; nothing is done then.
 * Earlier board: 47 ADC keys (no vodvalue, skipreconfig, selftriggering,
 * time averaging, trigger output and input polarity, individual lane
 * inversion), sysrefbasedtrigger starts at 185 and only four more fields
 * are preset; the configuration only prints the register list. */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Configure_KAVREL72_ADC_Session(const double *sampling_rate);

/* ---- Capture control ------------------------------------------------------ *
 * Start: 124 before any register access for a session it cannot size: no
 * channel, a channel pattern longer than the record or (plain captures) empty,
 * a bit-packed layout with no whole sample or word per group. A capture whose
 * size field, doubled for firmware types 2 and 7, would not fit 32 bits is
 * too large like one beyond 2^31 words (KAVREL_TOO_LARGE | K). A failing
 * read of the firmware information (which decides the size field and the
 * readout path) ends the start with its status, before anything is written.
 * Earlier board: nothing is written; the start plans one chunk of about
 * 32000 words per readback call, limits the capture to 2^29 words (2^28 in
 * transceiver mode) and prints the capture-control values. Check_ADC_Busy
 * reads nothing: *busy_state becomes its own low byte, or 8 for 0x80 (101
 * without a current board). */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Start_ADC_to_DDR(uint32_t sample_count, const void *unused,
                                                       int32_t trigger_mode, uint8_t adc_trigger_flags);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Write_Config2(int32_t ignored, const void *ignored_pointer);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Check_ADC_Busy(int32_t *busy_state);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Stop_current_operation(void);

/* ---- DDR readback ---------------------------------------------------------
 * One call reads one readback cycle; call again while *more_cycles is 1.
 * The wait for capture completion runs on a monotonic clock.
 *
 * Limits (124, nothing changed, no register access): numberofchannels 1..32;
 * readback_pattern_length at most 100 (and at least 1 for plain captures),
 * entries 0..100; channel_slot_count_total at most 100; numberofbits at most
 * 32; a bit-packing layout whose data fields are 1..32 bits within bits 31..0
 * and whose entries add up to its group; a plan (chunk sizes, cycles) as the
 * capture start makes it; null outputs, a null buffer or preview, a negative
 * channel_stride or (Read_DDR_to_Memory) one smaller than the entries a
 * channel receives in the call, so that nothing is ever written past
 * channel_stride entries of a channel; post-processing arrays missing for a
 * positive post_count;
 * when files are written, a capture path shorter than its 12-character file
 * name "ADC Temp.bin", longer than 99 characters, or one whose channel file
 * names would be longer than 99 characters.
 *
 * A step that fails once the call has begun (completion wait, readout start,
 * a bulk or register-window read that fails or comes back short, a capture
 * file that cannot be written) ends the call with its status: nothing of the
 * chunk is delivered, *kept_samples and *delivered_total are 0, *more_cycles
 * is 0 and the cycle index returns to 0, so the next call starts the readback
 * afresh (with a new wait and readout start); the capture files are closed.
 * A failing completion poll returns its read status. Writing or closing a
 * capture file that fails gives 107.
 * Capture files are written under temporary names beside the final ones
 * ("ADC Temp<c>.bin.partial"), across all the calls of a multi-cycle
 * capture, and take the final names when the capture's last call completes
 * (107 when one cannot). A failed call removes the temporaries: files of an
 * earlier capture under the final names stay as they were.
 *
 * Samples wider than 16 bits (numberofbits 17..32) keep all their bits: each
 * takes two consecutive 16-bit entries of the buffer, low half first
 * (channel_stride still counts entries, so a channel needs twice the
 * entries), and the capture files hold 32-bit little-endian samples; the
 * preview holds the whole value.
 *
 * Bit-packed chunks are unpacked in whole packing groups; a field of sample
 * number 0, or of a channel above numberofchannels, has no place and is
 * skipped. De-interleaving places nothing outside a channel's block (a slot
 * index beyond the channel's slot count, or 0), and every block starts at 0.
 * The trim of the last chunk never delivers more than the chunk unpacked nor
 * fewer than 0 samples (a delivered_total the caller did not set to 0 before
 * the first call cannot reach beyond the chunk).
 * Firmware types 2 and 7 (file readback): a chunk of a size that is not a
 * multiple of 16384 bytes ends with a shorter window read, rounded up to whole
 * groups of 4 bytes.
 *
 * Earlier board (Read_DDR_to_File only): each call takes its chunk's words
 * from the two staging areas, both read from their start. Nothing tells the
 * library that a capture is complete, so the caller says it: the first call
 * goes on only when bit 1 of preview[0] is set as the call begins (it then
 * sets port A up for the serial engine); otherwise it waits timeout_ms and
 * returns 102. The last call puts port A back into synchronous bit-bang.
 * With group128bitsflag 1, a last group of fewer than 16 words reads zeros.
 * Every 16-bit sample filed is also printed as "\nData[%d] = 0x%X" (its
 * index among the channel's samples of the call). */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Read_DDR_to_Memory(
    const char *capture_path, const void *unused2, const void *unused3, const void *unused4,
    const int32_t *readback_pattern, int32_t readback_pattern_length, const int32_t *post_ops,
    const int32_t *post_operands, int32_t post_count, uint32_t timeout_ms, int32_t *kept_samples,
    uint32_t *delivered_total, int32_t *legacy_state, int32_t *open_failure_zero, int32_t *more_cycles,
    int32_t file_mode, uint16_t *buffer, int32_t channel_stride);

KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Read_DDR_to_File(
    const char *capture_path, const void *unused2, const void *unused3, int32_t *preview,
    const int32_t *readback_pattern, int32_t readback_pattern_length, const int32_t *post_ops,
    const int32_t *post_operands, int32_t post_count, uint32_t timeout_ms, int32_t *kept_samples,
    uint32_t *delivered_total, int32_t *legacy_state, int32_t *open_failure_zero, int32_t *more_cycles);

/* The earlier entry point takes 262144 words from the two staging areas,
 * which the staged uploads fill (the first is also the bulk-read buffer of
 * the readbacks above). It hands on, writes to its file and counts in
 * *samples_this_call and *running_total only the values de-interleaving
 * produced (fewer than 262144 when the pattern has channel-0 slots). Its
 * trace is appended to the diagnostic log "KAVREL72BrdCtrl_Diagnostic.log" in
 * the process's working directory; the staged upload writes the same log.
 * 124: a null path, output or sample array, or a pattern beyond the limits
 * above; nothing is logged or written then. Earlier board: 32000 words a
 * call. */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Read_DDR_Data(
    const char *capture_path, int32_t cycle_index, int32_t cycle_count, int32_t *samples,
    const int32_t *readback_pattern, int32_t readback_pattern_length, const int32_t *post_ops,
    const int32_t *post_operands, int32_t post_count, const void *unused10, int32_t *samples_this_call,
    uint32_t *running_total, int32_t *legacy_state, int32_t *more_cycles);

/* ---- DAC session ----------------------------------------------------------
 * Earlier board: 31 DAC keys (no vodvalue, skipreconfig, selftriggering,
 * jesdtxdatadelay, singlegeneration, jesdipcore_lanesync, bit packing,
 * trigger output and input polarity, individual lane inversion); lists of
 * at most 999 entries of 999 characters, a lanemapping of 99; the session
 * starts with sysrefbasedtrigger 53 and presets only the format pattern,
 * register_config_given and leddebug. */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Initialize_DAC_Session(char *names, char *values);

/* Host settings for the DAC session configuration; natural alignment, fields
 * in this order (32 bytes: settings_byte1 at offset 24, trigger_flags at 25,
 * then padding). numberofbits overrides the list's value; trigger_flags
 * bit 7 enables the playback trigger, bit 1 selects mode 1 (hardware) over
 * mode 2 (software). The other fields are stored only. */
typedef struct {
    double settings_value;
    int32_t numberofbits;
    int32_t settings_word2;
    int32_t settings_word3;
    int32_t settings_word4;
    uint8_t settings_byte1;
    uint8_t trigger_flags;
} DacSessionSettings;

/* Programs lane routing, sync polarity, lane inversion, the multiframe word,
 * the JESD204B transmitter (packed layout, or the separate-register layout
 * for ipselection 1) and the session's register list (each triple printed to
 * standard output, then written with its own byte count); then the session
 * is ready for uploads and the upload position is 0. With skipreconfig set
 * only the settings are taken over. Otherwise 124, with only the upload
 * position reset and nothing written or taken over, for: a null argument;
 * more lane pairs than the record holds; a register list of more than 30
 * triples; jesdipcore_k x jesdipcore_f (32-bit product) below 4, which
 * leaves the multiframe word without a multiframe; and, in the
 * separate-register layout, more than 8 lanes (the transmitter's lanes, the
 * ones with lane checksums). A failing write returns its status at once and
 * leaves the session unconfigured as before.
 * Earlier board: the settings are taken over with the trigger mode (0, or
 * 1 / 2 from flags bit 7 and bit 1) and the trigger word (sysrefbasedtrigger
 * x 2^8, the flags when bit 7 is set, bit 14 for mode 2); the register list
 * is only printed; then the session is ready for uploads. 124 for a list of
 * more than 30 triples, before anything is done. */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Configure_KAVREL72_DAC_Session(const DacSessionSettings *settings);

/* ---- Pattern file conversion ---------------------------------------------
 * Converts the text pattern at input_path into "DAC_test.bin" in
 * output_folder (at most 294 characters), with the current board's DAC
 * session (numberofbits, bitpacking, format pattern, bit-packing pattern).
 * Offset_BinRep writes offset-binary codes, Twos_Complement two's-complement
 * codes. Result: the number of text lines read and converted; names and
 * values are cut in place (the scaling factor is the first "scalingfactor"
 * value; 1.0 without one or when the lists differ in length).
 *
 * Text: lines are read 79 characters at a time (a longer line continues as a
 * further line, so a line of exactly 79 characters is followed by an empty
 * one); values_per_line (0 to 10) values per line, separated by any
 * character of delimiters; missing values are 0, further ones ignored. A
 * path containing ".kvr" multiplies line j's values by
 * line_multipliers[j mod 4096] (32-bit product). Codes: v x factor
 * (+ 32768.0 for offset binary), truncated toward zero; beyond the 32-bit
 * range they saturate, a result that is not a number gives 0. Byte
 * interleaving trims codes to numberofbits (clearing the 16 - numberofbits
 * low bits, all of them from 16 - numberofbits >= 32 on); byte_channels holds
 * byte_count channel codes per output row (up to 1000). Bit packing writes
 * one bit stream whose last incomplete byte is dropped. A row that refers to
 * a line the block does not hold, or to a column beyond values_per_line
 * (more values per line than the layout uses, sample number 0, channel codes
 * that disagree with the format pattern), takes code 0 there.
 *
 * Failures are negative (below); no "DAC_test.bin" is then written, and one
 * from an earlier conversion stays as it was. The file is written under a
 * temporary name beside it and renamed when complete.
 * Earlier board: no bit packing; rows are always byte-interleaved and codes
 * trimmed, whatever the session's bitpacking says. */
enum {
    KAVREL_CONVERT_INPUT_ERROR = -1,   /* the pattern file cannot be opened or read */
    KAVREL_CONVERT_OUTPUT_ERROR = -2,  /* "DAC_test.bin" cannot be created, written or put in place */
    KAVREL_CONVERT_NO_LAYOUT = -3,     /* n = 0: no format-pattern entry with a channel, or a
                                          bit-packing pattern without channel and sample numbers */
    KAVREL_CONVERT_NO_BOARD = -101,    /* no current board */
    /* a null text argument, a null byte_channels with bytes (byte
     * interleaving), a null line_multipliers for a ".kvr" path,
     * values_per_line outside 0..10, byte_count below 0 or above 1000, an
     * output folder over 294 characters, a channel code beyond +-100, a
     * list of more than 999 entries, a bit-packing pattern with reversed
     * bounds, a field wider than 32 bits or a data field outside bits 31..0
     * of the code (bits m + 16 - numberofbits .. l + 16 - numberofbits), a
     * block of more than 2621440 lines (512 x n), or more than 2^31 - 1
     * lines */
    KAVREL_CONVERT_BEYOND_LIMITS = -124
};
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Offset_BinRep(const char *input_path, const char *delimiters,
                                                    const char *output_folder,
                                                    const int32_t *line_multipliers,
                                                    const int32_t *byte_channels, int32_t byte_count,
                                                    int32_t values_per_line, char *names, char *values);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Twos_Complement(const char *input_path, const char *delimiters,
                                                      const char *output_folder,
                                                      const int32_t *line_multipliers,
                                                      const int32_t *byte_channels, int32_t byte_count,
                                                      int32_t values_per_line, char *names, char *values);

/* ---- Pattern upload and playback ------------------------------------------
 * Start_DDR_to_DAC sizes the pattern of `samples` samples (16-bit words in
 * byte interleaving) in DDR, plans 65536-word chunks and programs trigger
 * control and the DDR read controller. The pattern's size S is computed in
 * 64 bits, so a pattern beyond 2^31 words is always too large: result
 * KAVREL_TOO_LARGE | 2^21, and no upload is open then. Playback plays S
 * rounded down to 256 words (S256); DDR holds S256 rounded up to 16384
 * words unless it is a multiple of 8192. A layout that cannot be sized gets
 * 124 (103 if not configured): byte interleaving whose zero entries leave no
 * pair of data entries, bit packing with filler bits only, reversed bounds or
 * fields over 32 bits, a negative numberofbits.
 *
 * Uploads need a configured DAC session (103) and an open upload:
 * KAVREL_UPLOAD_ORDER (125), before anything is sent, when no upload is open
 * (no start, or a chunk failed: a failed upload is not resumed), when every
 * chunk has been sent, or when the first chunk would start at an upload
 * position other than 0: a new upload needs a new configuration, which alone
 * resets that position.
 *
 * Write_DDR_from_File sends one chunk per call; after the last it starts
 * playback (repeating unless singlegeneration is 1) and arms the trigger,
 * and sets *done to 1. The file must hold the 2 x S256 bytes playback plays,
 * else KAVREL_PATTERN_TOO_SHORT (126) before anything is sent; beyond its
 * end the chunks carry zeros. A chunk goes through the register window
 * 0x20000000 (bytes reversed in every 32-bit word, 16384-byte segments) when
 * the firmware information register reads exactly 3 or 7, else in one bulk
 * transfer; a failing firmware-information read fails the chunk with its
 * status. A failed chunk gives its status (1 for a window segment), *done 0,
 * and closes the upload. 107: the file cannot be opened or read, or is no
 * regular file (a folder, before anything is sent).
 *
 * Write_DDR_from_Array opens an upload through the start function when none
 * is open, then sends the chunks of the same plan the same way, staging each
 * in the two staging areas first, until the last is sent (then playback
 * starts as above and *done is 1) or more than time_limit ms have passed
 * (result 0; call again). data must hold the pattern as the converter lays
 * it out: the S words of the start's size before rounding; where the plan
 * asks for more, zeros are sent. position, when not null, receives the
 * upload position in bytes after each chunk.
 *
 * Write_to_DAC starts an upload of `samples` samples and calls the array
 * upload until the pattern plays or a call fails.
 *
 * Write_DDR_Data is the staging-and-trace entry point: it sends nothing. It
 * stages 2 x words bytes of the file from the upload position (0 again on
 * iteration 1; zeros beyond the file's end) into the two staging areas, even
 * bytes into the first, traces them to the diagnostic log
 * "KAVREL72BrdCtrl_Diagnostic.log" and advances the chunk index. It checks no
 * session and never sets *done. 101: no current board (nothing logged); 124:
 * a null path or words outside 0..655360 (what the areas hold); 107: the file
 * cannot be opened or is no regular file (a folder).
 *
 * Earlier board: nothing is ever sent; the uploads only stage. The start
 * writes nothing: S is the byte-interleaving size, limited to 2^29 words
 * (2^28 in transceiver mode; beyond: KAVREL_TOO_LARGE | limit / 1024, also
 * without a configured session) and rounded down to 256, in chunks of 32000
 * words; the trigger word is that of the configuration with the
 * master-slave option, else the flags alone. Write_DDR_from_File stages one
 * chunk per call (its even and odd bytes, or in transceiver mode its two
 * halves, each area from index 0; zeros beyond the file's end) and sets
 * *done to 1 at the last; there is no order check (125 and 126 do not
 * occur). Write_DDR_from_Array stages chunks of 63448 words (the last one
 * as planned) even and odd from the caller's pattern, which must hold the S
 * words of the start's size before rounding; zeros beyond it. */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Start_DDR_to_DAC(uint32_t samples, int32_t ignored);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Write_DDR_from_File(const char *path, int32_t ignored1,
                                                          int32_t ignored2, int32_t *done);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Write_DDR_from_Array(const uint8_t *data, int32_t start_argument,
                                                           int32_t time_limit, int32_t *position,
                                                           uint32_t samples, int32_t *done);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Write_to_DAC(uint32_t samples, const uint8_t *data);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Write_DDR_Data(const char *path, int32_t ignored, int32_t words,
                                                     int32_t *done, int32_t iteration, int32_t total);

/* ---- Link diagnostics -----------------------------------------------------
 * Test patterns and reconfiguration writes act on the open FX3 device, not on
 * the current board. The five test-pattern functions always return 0. */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Configure_JESD204B_TestPattern(int32_t pattern);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Exit_JESD204B_TestPattern(void);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Configure_RX_TestPattern(int32_t pattern);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Configure_SERDES_TestPattern(int32_t pattern, int32_t word1,
                                                                   int32_t word2, int32_t word3);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Exit_SERDES_TestPattern(void);
/* One analog setting of transmit channel 0..7 (logical channels 8, 9, 10, 11,
 * 16, 17, 18, 19). Another index gets 124 and nothing is written. Result: the
 * status of the command write (all four writes are issued). */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_write_reconfiguration_TX(int32_t channel_index,
                                                               int32_t parameter_offset, int32_t value);
/* The same for a receive channel given by its logical channel number. */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_write_reconfiguration_RX(int32_t logical_channel,
                                                               int32_t parameter_offset, int32_t value);
/* Earlier board only: does nothing (same function as Stop_current_operation
 * there). */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_write_reconfiguration(void);

/* Pattern-checker eye scan of a logical channel: 32 phases x 64 steps of the
 * upper half, 32 x 63 of the lower half, sample_time_ms per point, then the
 * plot report at report_path (created or truncated). Result: the status of
 * the final eye-monitor-off write.
 * - A null report_path: 124, nothing done.
 * - A report that cannot be created or written: the eye monitor is still
 *   switched off, and the result is 107.
 * - A point without checker result is closed (1.0); when that point is phase
 *   p, step 0 of the upper half, the lower half's step-0 cell L[p][0] (which
 *   otherwise holds that point's error count) is closed too.
 * - The plot's row bound R = V / 2 + 10 can pass step 63 (from V = 108 on);
 *   the plot then ends at step 63 on either side: no rows are shown for steps
 *   the scan does not measure.
 * Earlier board: no checker: it waits as long as the scan would and reports
 * a closed eye; the result is the report's (0 or 107). */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_pattern_checker_EyeQ(int32_t logical_channel, int32_t sample_time_ms,
                                                           const char *report_path);
/* BER-based eye scan in five steps: 1 start (result 0), 2 and 4 wait 100 ms
 * and return the engine's finished bit (0 or 1), 3 read the upper half and
 * start the lower half (0), 5 read the lower half, write "berdata.txt" and
 * "EyeQ Plot.txt" into folder and switch the eye monitor off (0). The grids
 * are kept between calls.
 * - channel_index outside 0..7, a null folder or a folder path over 185
 *   characters: 124 at every step, nothing done.
 * - A step other than 1..5: 124, nothing done. (The earlier board answers
 *   step - 1 there.)
 * - Step 1 with dwell_time x 100 beyond 32-bit signed (or not a number):
 *   124, nothing done.
 * - Step 1 when a report file cannot be created: 107, the board untouched.
 *   Step 5 when a report file cannot be created or written: the eye monitor
 *   is still switched off, and the result is 107.
 * - Every register access of a step is examined: the first failing one ends
 *   the step with its status (steps 2 and 4 with the status of the read,
 *   never 0 or 1). An eye-monitor command is not issued after a failed
 *   write of its channel, offset or data word. After a failure, steps 1, 3
 *   and 5 switch the eye monitor off as a finished scan does; a failed
 *   block read changes no grid, and at step 5 writes no report (they stay
 *   empty from step 1). Step 5 switches the eye monitor off before it
 *   writes the reports: when that fails, its status is the result and no
 *   report is written.
 * Earlier board: dwell_time is not used; steps 1, 3 and 5 need a current
 * board (101). Step 1 creates the files and puts port A into synchronous
 * bit-bang; steps 2 and 4 wait 1 s and 1 ms and return 0; steps 3 and 5
 * read the 32768-byte result block at bus address 0x810000 (records of two
 * 64-bit little-endian counts) through the serial engine, then put port A
 * back into bit-bang on every path. The first failure of the set-up, a
 * block read (its 8-bit result) or the way back is the result, and the
 * grids change only when all succeeded. */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_BERB_EyeQ(int32_t channel_index, double dwell_time,
                                                const char *folder, int32_t step);

/* Runs the PRBS verifier for duration_ms; stores each result word as soon as
 * its read succeeded, and error_flag 1 when word 0 or 1 is non-zero. Returns
 * 0 or the status of the first failing access. Null outputs: 124; no current
 * board (its invertserdesdata is written): 101; both before any access. */
KAVREL_EXPORT int32_t PRBS_Verifier(int32_t lane_setting, int32_t pattern, int32_t duration_ms,
                                    int32_t *result0, int32_t *result1, int32_t *result2,
                                    int32_t *result3, int32_t *error_flag);
/* Starts the code-error counters of lane_count lanes (0..8, compared
 * unsigned); capture_mode 1 also arms a capture of matching length. Returns 0
 * or the status of the first failing access. Checked before any access, in
 * this order: lane_count above 8 or a null lane_values with lanes: 124; no
 * current board: 101; capture mode with jesdipcore_l 0 (no lane to divide
 * the length by): 124. 0x420004 is saved only when its read succeeded. */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_CER_Start_Function(int32_t start_word, int32_t length,
                                                         const int32_t *lane_values, int32_t lane_count,
                                                         int32_t reserved, int32_t counter_setting,
                                                         int32_t repeat, int32_t capture_mode);
/* Stops the counters and restores 0x420004 as the last start saved it (0
 * before any start). Needs no current board. */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_CER_Stop_Function(void);
/* Stores each lane count as soon as its read succeeded, the total after both
 * total reads. lane_count above 8 (unsigned), a null lane_counts with lanes
 * or a null total: 124 before any access. Needs no current board. */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_CER_ReadErrorCount_Function(int32_t *lane_counts, int32_t lane_count,
                                                                  int32_t *total);

/* ---- Clock and PLL -------------------------------------------------------- */
/* Configure_PLL: word_count 0..500 (what the MIF memory holds); a larger or
 * negative count, or a null table with words, gets 124 before any access.
 * Reference_Clock_Frequency needs no current board; a null measurement gets
 * 124.
 * Earlier board: the fourth argument is the clock's ready flag; other than
 * 1, the call first waits 2 s. The low 16 bits of each table word, low byte
 * first, are written to the clock table at bus address 0x801100 through
 * the SPI bridge of port A (in synchronous bit-bang, as the host left it);
 * then 101 without a current board, the write's 8-bit result, or 0 for
 * modes 1 to 3 and 122 for another. Reference_Clock_Frequency writes 0. */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Configure_PLL(int32_t mode, const int32_t *table, int32_t word_count,
                                                    int32_t fabric_pll_counter);
KAVREL_EXPORT int32_t Altera_Streamer_Based_Config(int32_t logical_channel);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Reference_Clock_Frequency(uint64_t *measurement);

/* ---- FPGA bus access through the SPI bridge --------------------------------
 * Read_Bytes and Write_Bytes make record 0 the current board, open the FTDI
 * port by description (its handle goes into ftdi_handle[0] of record 0 only
 * when the open succeeds), set it up for synchronous bit-bang with the given
 * mask and rate, run one transaction on the given select line (which stays
 * the library's side-channel select line) and return the port to mode 0 and
 * close it on every path after the open. They return the open's or a set-up
 * call's FTDI status, else the transaction's result in 8 bits (8, 9, 10,
 * 123, or the low byte of an FTDI status), else the close's status; a read
 * whose answer held no start of packet (123) leaves zeros in the
 * destination. A count the 16-bit header cannot carry (above 65535; 0 for a
 * read), a null pointer that the call needs, or a request whose bytes after
 * both encodings plus 4 x answer + 10 do not fit one bit-bang frame (40959
 * bytes: reads up to 10232 bytes and writes up to 20456 bytes always fit)
 * get 124 before anything is changed or sent.
 * Altera_SPI_Command works on the current board's ftdi_handle[0] with no
 * set-up of its own: 101 without a current board; 124 (nothing sent) for a
 * null pointer with a count above 0 or send_count + receive_count above
 * 40959. */
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Altera_Read_Bytes(const char *description, uint8_t direction_mask,
                                                        uint32_t baud_rate, uint32_t address,
                                                        uint8_t *destination, uint32_t count,
                                                        int32_t select_line);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Altera_Write_Bytes(const char *description, uint8_t direction_mask,
                                                         uint32_t baud_rate, uint32_t address,
                                                         const uint8_t *source, uint32_t count,
                                                         int32_t select_line);
KAVREL_EXPORT int32_t Altera_SPI_Command(uint32_t send_count, const uint8_t *send, uint32_t receive_count,
                                         uint8_t *receive);

KAVREL_EXTERN_C_END

#endif
