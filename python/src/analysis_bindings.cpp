/*
 * Turns Python arguments into the C structs of the analysis library, calls it, and hands its
 * output back as numpy arrays, dicts and numbers. The four calls that work on samples or files
 * keep one order: arguments are checked and data pointers taken with the GIL held, the GIL is
 * released just around the library call, and the status goes to check_analysis once the GIL is
 * back, because raising a Python exception needs it. That is why each status is declared outside
 * the inner block.
 */
#include "analysis_bindings.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "sample_arrays.h"

namespace py = pybind11;

namespace kavrel::python {

namespace {

// A text the analysis library allocated, released on every path.
struct LibraryText {
    // Null until kavrel_analysis_result_json fills it; the destructor then frees the text even
    // when json_loads throws.
    char* text = nullptr;
    ~LibraryText() { kavrel_analysis_free(text); }
};

py::object json_loads(const char* text) { return py::module_::import("json").attr("loads")(text); }

// os.fspath lets str and os.PathLike arguments through and raises TypeError for a number or None;
// a str comes out as UTF-8.
std::string fs_path(const py::object& path) {
    return py::module_::import("os").attr("fspath")(path).cast<std::string>();
}

bool ends_with(const std::string& text, const std::string& end) {
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the suffix. For "a.npy" and ".npy", 5 >= 4 holds and the comparison starts at index 1.
    // Case counts, so "a.NPY" does not match.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// .npy, or either file of a SigMF pair; ValueError for another suffix.
kavrel_file_format format_by_suffix(const std::string& path) {
    if (ends_with(path, ".npy")) return KAVREL_FORMAT_NPY;
    if (ends_with(path, ".sigmf-meta") || ends_with(path, ".sigmf-data")) return KAVREL_FORMAT_SIGMF;
    throw py::value_error("'" + path + "': the suffix must be .npy, .sigmf-meta or .sigmf-data");
}

// Shared by analyze, tone and save; tone needs it before bits picks the element type of its array.
void check_bits(int32_t bits) {
    if (bits < 1 || bits > 32) throw py::value_error("bits must be 1 to 32, not " + std::to_string(bits));
}

kavrel_code code_from_name(const std::string& name) {
    kavrel_code code;
    // The variable starts uninitialised and is returned only when the library reports that it knew
    // the name.
    if (kavrel_code_from_name(name.c_str(), &code) != KAVREL_ANALYSIS_OK)
        throw py::value_error("code must be \"offset\" or \"twos\", not \"" + name + "\"");
    return code;
}

std::vector<double> frequencies(const py::object& freqs) {
    try {
        // A str is iterable too, so it is tested first and sent to the single-number cast, which
        // fails and ends as the ValueError below. 0.1 gives {0.1}, [10e6, 12e6] gives both values,
        // and an empty list gives an empty vector that tone rejects.
        if (py::isinstance<py::str>(freqs) || !py::isinstance<py::iterable>(freqs)) return {freqs.cast<double>()};
        return freqs.cast<std::vector<double>>();
    } catch (const py::cast_error&) {
        throw py::value_error("freqs must be a frequency or a sequence of frequencies");
    }
}

py::dict analyze(const py::object& x, double rate, int32_t bits, const std::string& window, int32_t harmonics,
                 std::optional<int32_t> ssb, std::optional<double> fundamental) {
    check_bits(bits);
    const SampleView view = sample_view(x, OtherReals::as_float64, 1, "analyze");
    kavrel_analysis_options options;
    // The defaults go in first and the arguments overwrite them, so an ssb or fundamental of None
    // leaves the library's own setting in place.
    kavrel_analysis_options_default(&options);
    options.rate_hz = rate;
    options.bits = bits;
    options.window = window_from_name(window);
    options.harmonics = harmonics;
    if (ssb) {
        if (*ssb < 0) throw py::value_error("ssb must be 0 or more");
        options.ssb = *ssb;
    }
    if (fundamental) {
        // The flag goes with the value: fundamental_hz is set only together with it.
        options.has_fundamental = 1;
        options.fundamental_hz = *fundamental;
    }
    kavrel_analysis_result result{};
    LibraryText json;
    int32_t status;
    {
        py::gil_scoped_release no_gil;
        status = kavrel_analyze(&view.samples, 0, &options, &result);
        // The JSON is built only from a successful analysis, so the first failing status is the
        // one that reaches check_analysis.
        if (status == KAVREL_ANALYSIS_OK) status = kavrel_analysis_result_json(&result, &json.text);
    }
    check_analysis(status);
    // Parsing creates Python objects, so it waits until the GIL is held again; json frees the C
    // text after the dict exists.
    return json_loads(json.text);
}

// Gives the frequency a tone really gets. With hz 0.1, rate 1.0 and 4096 samples the wanted bin is
// 409.6; the nearest odd one is 409, co-prime with 4096, so the answer is 409 / 4096, about
// 0.09985.
double coherent_frequency(double hz, double rate, int64_t samples) {
    double used = 0;
    check_analysis(kavrel_coherent_frequency(hz, rate, samples, &used));
    return used;
}

py::array tone(const py::object& freqs, double rate, int64_t samples, double amplitude_dbfs, int32_t bits) {
    check_bits(bits);
    if (samples <= 0) throw py::value_error("samples must be positive, not " + std::to_string(samples));
    const std::vector<double> hz = frequencies(freqs);
    if (hz.empty()) throw py::value_error("freqs holds no frequency");
    // converter_array is asked for one channel, and the reshape makes the array 1-D, the shape
    // analyze takes.
    py::array out = converter_array(bits, 1, samples).attr("reshape")(samples);
    // Must agree with the element type of the array, as the library writes through an untyped
    // pointer: 16 bits still selects int16, 17 selects int32.
    const kavrel_sample_type type = bits <= 16 ? KAVREL_SAMPLE_I16 : KAVREL_SAMPLE_I32;
    // Taken while the GIL is held, since mutable_data inspects the Python array and throws if it
    // is read-only.
    void* data = out.mutable_data();
    int32_t status;
    {
        py::gil_scoped_release no_gil;
        status = kavrel_tone_synthesize(hz.data(), static_cast<int32_t>(hz.size()), rate, samples, amplitude_dbfs,
                                        bits, KAVREL_CODE_TWOS, type, data, nullptr);
    }
    check_analysis(status);
    return out;
}

void save(const py::object& path, const py::object& x, double rate, int32_t bits, const std::string& code,
          const std::string& serial) {
    const std::string file = fs_path(path);
    // Settled before the samples are looked at, so a wrong suffix fails before anything is
    // written.
    const kavrel_file_format format = format_by_suffix(file);
    check_bits(bits);
    const SampleView view = sample_view(x, OtherReals::refuse, 2, "save");
    kavrel_capture_meta meta;
    kavrel_capture_meta_default(&meta);
    meta.rate_hz = rate;
    meta.bits = bits;
    meta.code = code_from_name(code);
    // A serial as long as the field is refused too, because one byte is kept for the terminator: a
    // field of N bytes takes at most N - 1 characters.
    if (serial.size() >= sizeof meta.serial) throw py::value_error("serial is too long");
    serial.copy(meta.serial, serial.size());
    // std::string::copy writes no terminator, so it is added by hand; for an empty serial it lands
    // at index 0.
    meta.serial[serial.size()] = '\0';
    int32_t status;
    {
        py::gil_scoped_release no_gil;
        status = kavrel_capture_write(file.c_str(), format, &view.samples, &meta);
    }
    check_analysis(status);
}

// Zero, negative and NaN rates all fail the comparison and become None.
py::object known_number(double value) { return value > 0 ? py::object(py::float_(value)) : py::none(); }
// The caller names the marker for "unknown", as it differs by field: 0 for bits, but -1 for the
// firmware numbers, where 0 is therefore reported as a number.
py::object known_number(int64_t value, int64_t unknown) {
    return value == unknown ? py::none() : py::object(py::int_(value));
}

py::dict meta_dict(const kavrel_capture_meta& meta) {
    py::dict d;
    d["rate_hz"] = known_number(meta.rate_hz);
    d["bits"] = known_number(meta.bits, 0);
    d["code"] = kavrel_code_name(meta.code);
    d["channels"] = meta.channels;
    d["samples"] = meta.samples;
    d["serial"] = meta.serial;
    d["firmware_version"] = known_number(meta.firmware_version, -1);
    d["firmware_type"] = known_number(meta.firmware_type, -1);
    d["datatype"] = meta.datatype;
    d["datetime"] = meta.datetime;
    d["hw"] = meta.hw;
    d["recorder"] = meta.recorder;
    return d;
}

py::tuple load(const py::object& path) {
    const std::string file = fs_path(path);
    const kavrel_file_format format = format_by_suffix(file);
    kavrel_capture* capture = nullptr;
    int32_t status;
    {
        py::gil_scoped_release no_gil;
        status = kavrel_capture_read(file.c_str(), format, &capture);
    }
    // Must come before the capsule: after a failed read there may be no capture, and Python
    // refuses a capsule around a null pointer.
    check_analysis(status);
    // The array keeps the library's block: no copy of the samples.
    py::capsule owner(capture, [](void* c) { kavrel_capture_free(static_cast<kavrel_capture*>(c)); });
    // The local owner keeps the capture alive while meta_dict copies its fields into Python
    // objects; afterwards the array's reference does.
    return py::make_tuple(planar_array(capture->samples, owner), meta_dict(capture->meta));
}

// Shown by Python's help(). The -1.0 in the example follows from tone's default amplitude, set in
// bind_analysis.
constexpr const char* kAnalyzeDoc = R"(Converter metrics of one channel (IEEE 1241 definitions).

x: 1-D array of one channel's values (int16, int32, or any real dtype,
taken as codes); take a row of a capture: analyze(x[0], ...).
rate: sample rate in Hz (1.0 gives frequencies in cycles per sample).
bits: converter resolution (full scale 2^(bits-1)).
window: "blackman-harris", "hann" or "rect".
harmonics: highest harmonic order counted (6: the 2nd to the 6th).
ssb: bins each side of a tone (None: the window's main lobe).
fundamental: the fundamental's frequency in Hz (None: the largest tone).

Returns a dict with the keys of `kavrel analyze --json`: samples, rate_hz,
bits, window, fundamental_hz, fundamental_dbfs, snr_db, sinad_db, thd_dbc,
sfdr_dbc, enob_bits, nsd_dbfs_hz, harmonics [{order, hz, dbc}],
worst_spur {hz, dbc}.
ValueError for a bad argument or samples without a tone.

Example:
    >>> x = kavrel.tone(0.1, rate=1.0, samples=4096)
    >>> round(kavrel.analyze(x)["fundamental_dbfs"], 1)
    -1.0)";

// In the example a bin is 245.76e6 / 65536 = 3750 Hz wide, so 10e6 falls at bin 2666.67 and moves
// to 2667, which is 10001250 Hz.
constexpr const char* kToneDoc = R"(Coherent tones quantised to a converter's values.

freqs: a frequency in Hz or a sequence of them; each moves to the nearest
FFT bin k of `samples` with k odd and co-prime with `samples`, as
`kavrel play --tone` does (kavrel.coherent_frequency gives the one used).
amplitude_dbfs: the peak of the sum relative to full scale (never clips
below 0 dBFS); the tones share it equally.
Returns a 1-D array of signed values: int16 up to 16 bits, int32 above.

Example:
    >>> x = kavrel.tone([10e6, 12e6], rate=245.76e6, samples=65536, amplitude_dbfs=-6)
    >>> x.dtype, x.shape
    (dtype('int16'), (65536,)))";

constexpr const char* kSaveDoc = R"(Writes a capture file, the format chosen by suffix.

path: NAME.npy (shape (channels, samples)) or NAME.sigmf-meta / NAME.sigmf-data
(both files of the pair are written, channels interleaved), the same files
`kavrel capture` writes. Each file goes to a temporary name first.
x: int16 or int32 array, 1-D (one channel) or (channels, samples).
rate: sample rate in Hz; bits: converter resolution; code and serial are
recorded in the SigMF metadata.

Example:
    >>> kavrel.save("capture.sigmf-meta", x, rate=245.76e6, bits=16))";

constexpr const char* kLoadDoc = R"(Reads a capture file: NAME.npy, or a SigMF pair by either file's name.

Returns (x, meta): x of shape (channels, samples) (int16, int32, or float64
for float files) and a dict with rate_hz, bits, code, channels, samples,
serial, firmware_version, firmware_type, datatype, datetime, hw, recorder
(None for what the file does not say).

Example:
    >>> x, meta = kavrel.load("capture.sigmf-meta")
    >>> meta["rate_hz"], x.shape)";

}  // namespace

void check_analysis(int32_t status) {
    if (status == KAVREL_ANALYSIS_OK) return;
    // Copied into a string at once, so the exception does not depend on the library's buffer.
    const std::string message = kavrel_analysis_last_error();
    switch (status) {
    case KAVREL_ANALYSIS_BAD_ARGUMENT:
    case KAVREL_ANALYSIS_BAD_SAMPLES:
    case KAVREL_ANALYSIS_NO_TONE:
    case KAVREL_ANALYSIS_BAD_FILE:
        throw py::value_error(message);
    case KAVREL_ANALYSIS_FILE_ERROR:
        // The Python error is set first and error_already_set then picks it up, so the caller must
        // hold the GIL.
        PyErr_SetString(PyExc_OSError, message.c_str());
        throw py::error_already_set();
    case KAVREL_ANALYSIS_NO_MEMORY:
        // pybind11 turns this into MemoryError; the library's message is dropped.
        throw std::bad_alloc();
    default:
        throw std::runtime_error(message);
    }
}

kavrel_window window_from_name(const std::string& name) {
    kavrel_window window;
    // As in code_from_name, the value is read only after the library accepted the name.
    if (kavrel_window_from_name(name.c_str(), &window) != KAVREL_ANALYSIS_OK)
        throw py::value_error("window must be \"blackman-harris\", \"hann\" or \"rect\", not \"" + name + "\"");
    return window;
}

// The argument names are matched to the C++ parameters by position, so both lists must keep the
// same order. Those after kw_only must be named by the caller, and a None default arrives as an
// empty optional.
void bind_analysis(py::module_& m) {
    using namespace py::literals;
    m.def("analyze", &analyze, kAnalyzeDoc, "x"_a, "rate"_a = 1.0, "bits"_a = 16, "window"_a = "blackman-harris",
          "harmonics"_a = 6, py::kw_only(), "ssb"_a = py::none(), "fundamental"_a = py::none());
    m.def("tone", &tone, kToneDoc, "freqs"_a, "rate"_a, "samples"_a, "amplitude_dbfs"_a = -1.0, "bits"_a = 16);
    m.def("coherent_frequency", &coherent_frequency,
          "The frequency kavrel.tone uses for hz: the nearest bin of `samples` that is odd and co-prime with it.",
          "hz"_a, "rate"_a, "samples"_a);
    m.def("save", &save, kSaveDoc, "path"_a, "x"_a, "rate"_a, "bits"_a = 16, py::kw_only(), "code"_a = "offset",
          "serial"_a = "");
    m.def("load", &load, kLoadDoc, "path"_a);
}

}  // namespace kavrel::python
