/* kavrel_analysis: converter metrics, windows, tone synthesis, capture files
 * and PNG pictures. It knows no board: samples come in as arrays.
 *
 * Metric definitions (IEEE 1241-2010 as genalyzer uses them): for a
 * converter of `bits` N, full scale FS = 2^(N-1), so a sine of peak FS reads
 * 0 dBFS whatever the window. The spectrum is one-sided, bins 0 .. n/2; a
 * tone is its peak bin +- ssb; DC is bins 0 .. ssb; harmonics 2 .. H are
 * folded into the first Nyquist zone; noise is every other bin of 1 .. n/2.
 *
 * Errors: every function returns a status (KAVREL_ANALYSIS_OK or one of the
 * codes below) and leaves a human-readable message that
 * kavrel_analysis_last_error() gives, per thread. Outputs are untouched on
 * failure unless stated.
 *
 * Threads: the functions may be called from several threads at once; the
 * FFT plans they share are made under one lock. */
#ifndef KAVREL_ANALYSIS_H
#define KAVREL_ANALYSIS_H

#include <stddef.h>
#include <stdint.h>

#include "kavrel/export.h"

KAVREL_EXTERN_C_BEGIN

enum {
    KAVREL_ANALYSIS_OK = 0,
    KAVREL_ANALYSIS_BAD_ARGUMENT = 1, /* a null pointer, a size or option out of range */
    KAVREL_ANALYSIS_BAD_SAMPLES = 2,  /* too few samples, NaN or infinite values */
    KAVREL_ANALYSIS_NO_TONE = 3,      /* all samples equal, or nothing 10 dB above the mean noise bin */
    KAVREL_ANALYSIS_FILE_ERROR = 4,   /* a file cannot be opened, read, written or renamed */
    KAVREL_ANALYSIS_BAD_FILE = 5,     /* a file is truncated, corrupt, or of an unknown type */
    KAVREL_ANALYSIS_NO_MEMORY = 6,
    KAVREL_ANALYSIS_INTERNAL = 7      /* a library fault (FFT plan, drawing surface) */
};

/* The message of the last failed call on this thread ("" when none). The
 * text stays valid until the next call on the same thread. */
KAVREL_EXPORT const char *kavrel_analysis_last_error(void);
/* "1.0.0": the version written into SigMF files. */
KAVREL_EXPORT const char *kavrel_analysis_version(void);

/* ---------------------------------------------------------------- samples */

typedef enum {
    KAVREL_SAMPLE_I16 = 0, /* int16_t */
    KAVREL_SAMPLE_I32 = 1, /* int32_t */
    KAVREL_SAMPLE_F64 = 2  /* double, in codes (LSB) */
} kavrel_sample_type;

typedef enum {
    KAVREL_LAYOUT_PLANAR = 0,     /* channel by channel: [c * samples + i] (numpy shape (channels, samples)) */
    KAVREL_LAYOUT_INTERLEAVED = 1 /* sample by sample: [i * channels + c] (the SigMF data file) */
} kavrel_layout;

/* A block of samples the caller owns: `samples` per channel. */
typedef struct {
    const void *data;
    kavrel_sample_type type;
    int64_t samples;
    int32_t channels;
    kavrel_layout layout;
} kavrel_samples;

typedef enum { KAVREL_CODE_OFFSET = 0, KAVREL_CODE_TWOS = 1 } kavrel_code;

/* "offset" / "twos". */
KAVREL_EXPORT const char *kavrel_code_name(kavrel_code code);
KAVREL_EXPORT int32_t kavrel_code_from_name(const char *name, kavrel_code *code);

/* ---------------------------------------------------------------- windows */

typedef enum {
    KAVREL_WINDOW_BLACKMAN_HARRIS = 0, /* 4-term, 92 dB; default ssb 4 */
    KAVREL_WINDOW_HANN = 1,            /* default ssb 2 */
    KAVREL_WINDOW_RECT = 2             /* default ssb 0 */
} kavrel_window;

/* "blackman-harris", "hann", "rect" (the --window names). */
KAVREL_EXPORT const char *kavrel_window_name(kavrel_window window);
KAVREL_EXPORT int32_t kavrel_window_from_name(const char *name, kavrel_window *window);
/* The window's main-lobe half width in bins: the default ssb. */
KAVREL_EXPORT int32_t kavrel_window_default_ssb(kavrel_window window);
/* n coefficients, scaled so that their mean is 1 (a windowed full-scale
 * sine then reads 0 dBFS). */
KAVREL_EXPORT int32_t kavrel_window_fill(kavrel_window window, int64_t n, double *out);

/* One-sided power spectrum of one channel, in dBFS per bin (a full-scale
 * sine reads 0 dBFS in its peak bins taken together), bins 0 .. samples/2:
 * `out` holds samples/2 + 1 values. Values below -400 dBFS read -400. */
KAVREL_EXPORT int32_t kavrel_power_spectrum_dbfs(const kavrel_samples *in, int32_t channel, int32_t bits,
                                                 kavrel_window window, double *out, int64_t out_count);

/* ---------------------------------------------------------------- metrics */

/* The most harmonics and IMD products a result holds. */
#define KAVREL_ANALYSIS_MAX_HARMONICS 32
#define KAVREL_ANALYSIS_MAX_IMD_PRODUCTS 6

typedef struct {
    double rate_hz;         /* > 0; 1 gives frequencies in cycles per sample */
    int32_t bits;           /* 1 .. 32 */
    kavrel_window window;
    int32_t harmonics;      /* highest harmonic order H, 1 (none) .. KAVREL_ANALYSIS_MAX_HARMONICS + 1 */
    int32_t ssb;            /* bins each side of a tone; < 0: the window's default */
    int32_t has_fundamental;
    double fundamental_hz;  /* with has_fundamental: 0 < f <= rate/2, else the largest tone */
    int32_t imd;            /* 1: two-tone IMD when a second tone is found (or given) */
    int32_t has_second_tone;
    double second_tone_hz;  /* with has_second_tone: the other tone of a two-tone test */
} kavrel_analysis_options;

typedef struct {
    int32_t order;
    double hz;   /* where it lands, folded into 0 .. rate/2 */
    double dbc;
    double dbfs;
} kavrel_harmonic;

typedef struct {
    int32_t order; /* 2 or 3 */
    int32_t m, k;  /* the product is |m f1 + k f2| */
    double hz;
    double dbc;    /* relative to the fundamental */
} kavrel_imd_product;

typedef struct {
    /* the input */
    int64_t samples;
    double rate_hz;
    int32_t bits;
    kavrel_window window;
    int32_t channel;
    int32_t ssb;
    /* the fundamental */
    double fundamental_hz;
    double fundamental_dbfs;
    int64_t fundamental_bin;
    /* the metrics (dB) */
    double snr_db;
    double sinad_db;
    double thd_dbc;
    double sfdr_dbc;
    double enob_bits;
    double nsd_dbfs_hz;
    double noise_dbfs; /* all noise bins together */
    double dc_dbfs;
    int32_t harmonic_count;
    kavrel_harmonic harmonics[KAVREL_ANALYSIS_MAX_HARMONICS];
    double worst_spur_hz;
    double worst_spur_dbc;
    /* two-tone IMD: has_imd 1 when a second tone was found or given */
    int32_t has_imd;
    double second_tone_hz;
    double second_tone_dbfs;
    double imd2_dbc; /* power sum of the 2nd-order products */
    double imd3_dbc; /* power sum of the 3rd-order products */
    int32_t imd_product_count;
    kavrel_imd_product imd_products[KAVREL_ANALYSIS_MAX_IMD_PRODUCTS];
} kavrel_analysis_result;

/* Defaults: rate 1, 16 bits, blackman-harris, H 6, the window's ssb, the
 * largest tone, IMD on. */
KAVREL_EXPORT void kavrel_analysis_options_default(kavrel_analysis_options *options);

/* Metrics of one channel. KAVREL_ANALYSIS_NO_TONE when there is no tone,
 * KAVREL_ANALYSIS_BAD_SAMPLES for fewer than 16 samples or NaN / inf,
 * KAVREL_ANALYSIS_BAD_ARGUMENT for a fundamental outside the band. */
KAVREL_EXPORT int32_t kavrel_analyze(const kavrel_samples *in, int32_t channel,
                                     const kavrel_analysis_options *options, kavrel_analysis_result *result);

/* The result as one JSON object with the metric keys (samples, rate_hz,
 * bits, window, fundamental_hz, fundamental_dbfs, snr_db, sinad_db, thd_dbc,
 * sfdr_dbc, enob_bits, nsd_dbfs_hz, harmonics [{order, hz, dbc}],
 * worst_spur {hz, dbc}; plus channel, and imd {...} when has_imd). *json is
 * a text to release with kavrel_analysis_free. */
KAVREL_EXPORT int32_t kavrel_analysis_result_json(const kavrel_analysis_result *result, char **json);
/* {"channels": [ {metrics}, ... ]} of `count` results. */
KAVREL_EXPORT int32_t kavrel_analysis_results_json(const kavrel_analysis_result *results, int32_t count,
                                                   char **json);
/* The result as text lines for a person ("SNR  74.01 dB" ...); release with
 * kavrel_analysis_free. */
KAVREL_EXPORT int32_t kavrel_analysis_result_text(const kavrel_analysis_result *result, char **text);
/* Releases a text or buffer this library returned (null is allowed). */
KAVREL_EXPORT void kavrel_analysis_free(void *pointer);

/* -------------------------------------------------------------- histogram */

/* Code-density analysis of a sine capture. Codes are the signed values
 * -2^(bits-1) .. 2^(bits-1)-1; index i of the arrays is code first_code + i,
 * for the codes from the lowest to the highest seen. The end codes take the
 * sine's clipped tails, so their DNL and INL are 0 by definition. */
typedef struct {
    int32_t bits;
    int64_t first_code;
    int64_t code_count;
    int64_t *counts;        /* hits per code */
    double *dnl;            /* LSB; -1 for a missing code */
    double *inl;            /* LSB, end-point line */
    int64_t missing_count;
    int64_t *missing_codes; /* the codes (signed values) never hit between the end codes */
    double dnl_min, dnl_max;
    double inl_min, inl_max;
} kavrel_histogram_result;

/* bits 1 .. 24. At least 3 distinct codes must be hit. Release with
 * kavrel_histogram_free. */
KAVREL_EXPORT int32_t kavrel_histogram_analyze(const kavrel_samples *in, int32_t channel, int32_t bits,
                                               kavrel_histogram_result **result);
KAVREL_EXPORT void kavrel_histogram_free(kavrel_histogram_result *result);
/* {"first_code", "code_count", "missing_codes", "dnl_min", "dnl_max",
 * "inl_min", "inl_max", "dnl", "inl"}; release with kavrel_analysis_free. */
KAVREL_EXPORT int32_t kavrel_histogram_json(const kavrel_histogram_result *result, char **json);

/* ----------------------------------------------------------------- tones */

/* The coherent frequency nearest f: bin k = round(f n / rate) moved to the
 * nearest odd k co-prime with n (ties go down), 0 < k < n/2. */
KAVREL_EXPORT int32_t kavrel_coherent_frequency(double hz, double rate_hz, int64_t samples, double *used_hz);

/* `tone_count` coherent tones of equal amplitude whose peaks sum to
 * `amplitude_dbfs` (so the sum never clips below 0 dBFS), quantised to
 * `bits` and written as `type` (I16 up to 16 bits, I32 above; F64 gives the
 * unquantised values in LSB). Code: twos gives the signed values; offset gives
 * value + 2^(bits-1), the offset-binary code in 0 .. 2^bits-1. used_hz
 * (may be null) receives the frequencies used. */
KAVREL_EXPORT int32_t kavrel_tone_synthesize(const double *hz, int32_t tone_count, double rate_hz,
                                             int64_t samples, double amplitude_dbfs, int32_t bits,
                                             kavrel_code code, kavrel_sample_type type, void *out,
                                             double *used_hz);

/* ----------------------------------------------------------- capture files */

typedef enum {
    KAVREL_FORMAT_AUTO = 0,    /* by suffix: .sigmf-meta/.sigmf-data/.sigmf, .npy, .csv, .bin (raw int16) */
    KAVREL_FORMAT_SIGMF = 1,   /* BASE.sigmf-meta + BASE.sigmf-data, channels interleaved */
    KAVREL_FORMAT_NPY = 2,     /* BASE.npy, shape (channels, samples) */
    KAVREL_FORMAT_RAW_I16 = 3, /* BASE_ch<c>.bin, little-endian int16 */
    KAVREL_FORMAT_RAW_I32 = 4, /* BASE_ch<c>.bin, little-endian int32 */
    KAVREL_FORMAT_CSV = 5      /* BASE.csv, header ch0,ch1,... and a column per channel */
} kavrel_file_format;

/* "sigmf", "npy", "raw" (= raw int16), "i16", "i32", "csv". */
KAVREL_EXPORT int32_t kavrel_file_format_from_name(const char *name, kavrel_file_format *format);

#define KAVREL_META_TEXT 64

/* What a file says about its samples. Unknown numbers are 0 (rate, bits) or
 * -1 (firmware fields), unknown texts are "". */
typedef struct {
    double rate_hz;
    int32_t bits;
    kavrel_code code;
    int32_t channels;
    int64_t samples; /* per channel */
    int64_t firmware_version;
    int64_t firmware_type;
    char serial[KAVREL_META_TEXT];
    char datatype[KAVREL_META_TEXT]; /* as the file names it: "ri16_le", "<i2", "i16", "csv" */
    char datetime[KAVREL_META_TEXT]; /* ISO 8601 UTC; "" on writing: now */
    char hw[KAVREL_META_TEXT];       /* read only: written as "KAVREL72 " + serial */
    char recorder[KAVREL_META_TEXT]; /* read only: written as "kavrel " + version */
} kavrel_capture_meta;

/* All fields unknown, code offset, one channel. */
KAVREL_EXPORT void kavrel_capture_meta_default(kavrel_capture_meta *meta);

/* A capture read from a file: samples planar, of type I16, I32 or F64
 * (float files). Release with kavrel_capture_free. */
typedef struct {
    kavrel_capture_meta meta;
    kavrel_samples samples;
} kavrel_capture;

/* Reads one capture: a SigMF pair (either file's name, or the base), a
 * .npy, a CSV, or one raw file (one channel). format AUTO goes by suffix. */
KAVREL_EXPORT int32_t kavrel_capture_read(const char *path, kavrel_file_format format, kavrel_capture **capture);
KAVREL_EXPORT void kavrel_capture_free(kavrel_capture *capture);

/* Writes `in` (I16 or I32; F64 only to CSV) under `base` (a suffix of the
 * format is dropped, "x.npy" and "x" both give x.npy). Each file is written
 * to a temporary name in the same folder and renamed when complete. meta
 * gives rate, bits, code, serial, firmware fields, datetime; its channels and
 * samples are taken from `in`. */
KAVREL_EXPORT int32_t kavrel_capture_write(const char *base, kavrel_file_format format, const kavrel_samples *in,
                                           const kavrel_capture_meta *meta);
/* How many files a write makes, and the name of file `index` of them (a
 * SigMF pair: 0 the meta, 1 the data). `size` includes the terminator. */
KAVREL_EXPORT int32_t kavrel_capture_file_count(kavrel_file_format format, int32_t channels);
KAVREL_EXPORT int32_t kavrel_capture_file_name(const char *base, kavrel_file_format format, int32_t index,
                                               char *out, size_t size);

/* --------------------------------------------------------------- pictures */

/* PNG pictures, 1400 x 900 pixels per panel row unless stated. title may be
 * null. */

/* Spectrum in dBFS against frequency of one channel (channel -1: every
 * channel, one panel each), the fundamental, harmonics and worst spur marked
 * and the metrics written on it. */
KAVREL_EXPORT int32_t kavrel_plot_spectrum(const char *png, const kavrel_samples *in, int32_t channel,
                                           const kavrel_analysis_options *options, const char *title);
/* Waveform in codes against time (every channel, first `count` samples from
 * `first`; count 0: all). */
KAVREL_EXPORT int32_t kavrel_plot_waveform(const char *png, const kavrel_samples *in, double rate_hz,
                                           int64_t first, int64_t count, const char *title);
/* Waveform and spectrum of every channel side by side, a row per channel. */
KAVREL_EXPORT int32_t kavrel_plot_capture(const char *png, const kavrel_samples *in,
                                          const kavrel_analysis_options *options, const char *title);
/* Code histogram above, DNL and INL below, missing codes marked. */
KAVREL_EXPORT int32_t kavrel_plot_histogram(const char *png, const kavrel_histogram_result *histogram,
                                            const char *title);

/* A 2-D grid of values as a heat map: values[row * columns + column], row 0
 * at the bottom. Column c is drawn at x_first + c * x_step, row r at
 * y_first + r * y_step. With log_scale the colour follows log10 of the value,
 * values below `floor` (e.g. 1e-12) drawn as the floor. has_mark: the
 * rectangle of columns mark_column0 .. mark_column1 and rows mark_row0 ..
 * mark_row1 (inclusive) is outlined. */
typedef struct {
    const char *title;
    const char *x_label;      /* e.g. "phase (UI)" */
    const char *y_label;      /* e.g. "voltage step" */
    const char *value_label;  /* e.g. "BER" */
    double x_first, x_step;
    double y_first, y_step;
    int32_t log_scale;
    double floor;
    int32_t has_mark;
    int32_t mark_column0, mark_column1;
    int32_t mark_row0, mark_row1;
} kavrel_heatmap_options;

KAVREL_EXPORT void kavrel_heatmap_options_default(kavrel_heatmap_options *options);
KAVREL_EXPORT int32_t kavrel_plot_heatmap(const char *png, const double *values, int32_t columns, int32_t rows,
                                          const kavrel_heatmap_options *options);

KAVREL_EXTERN_C_END

#endif
