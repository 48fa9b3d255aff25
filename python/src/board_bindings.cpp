/*
 * Opens boards for Python and moves samples and register values between numpy and the kavrel
 * tool's capture and playback code. Each Board method first checks its arguments with the GIL
 * held, then passes board_call a lambda that runs without the GIL and under the board lock, and
 * last turns a failing status into an exception. Inside that lambda select() comes before the
 * library call, because the library works on one current board at a time; the shared current_board
 * records which one. Arrays and dicts are built only after the lambda has returned.
 */
#include "board_bindings.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "board_call.h"
#include "board_error.h"
#include "cli/common/board_access.h"
#include "cli/common/capture_session.h"
#include "cli/common/playback.h"
#include "cli/common/status_text.h"
#include "sample_arrays.h"
#include "tool_options.h"

namespace py = pybind11;

namespace kavrel::python {

namespace {

// Extra session entries from a mapping {name: value}, applied after the built ones.
std::vector<tool::SessionEntry> session_entries(const std::optional<py::dict>& session) {
    // An absent session gives an empty list. Names and values of other types go through str(), so
    // {"x": 16} becomes the pair "x", "16", and the dict's insertion order is kept.
    std::vector<tool::SessionEntry> entries;
    if (!session) return entries;
    for (const auto& [name, value] : *session) {
        tool::SessionEntry e{py::str(name).cast<std::string>(), py::str(value).cast<std::string>()};
        // A line break inside a name or value would make one entry look like two lines, so it is
        // refused along with empty texts.
        if (e.name.empty() || e.value.empty() || e.name.find('\n') != std::string::npos ||
            e.value.find('\n') != std::string::npos)
            throw py::value_error("session entries need a name and a value, each on one line");
        entries.push_back(std::move(e));
    }
    return entries;
}

// Takes a signed 64-bit number so that -1 or 0x100000000 arrives intact and gets a ValueError
// naming the argument, rather than wrapping into a valid 32-bit one.
uint32_t register_number(int64_t number, const char* what) {
    if (number < 0 || number > std::numeric_limits<uint32_t>::max())
        throw py::value_error(std::string(what) + " must be 0 to 0xFFFFFFFF, not " + std::to_string(number));
    return static_cast<uint32_t>(number);
}

py::dict board_dict(const tool::BoardInfo& info) {
    py::dict d;
    d["serial"] = info.serial;
    d["revision"] = tool::revision_name(info.revision);
    d["family"] = info.family;
    d["firmware_version"] = info.firmware_version;
    // Only this field is optional: it becomes None when the board reports no type.
    d["firmware_type"] = info.firmware_type ? py::object(py::int_(*info.firmware_type)) : py::none();
    d["fx3"] = info.fx3;
    d["ftdi_ports"] = info.ftdi_ports;
    return d;
}

// Capture memory taken without the GIL, handed to numpy afterwards.
template <class T>
py::array adopt(std::unique_ptr<T[]> memory, py::ssize_t channels, py::ssize_t samples) {
    // From here the capsule owns the block, so its deleter must use the same T and the array form
    // of delete.
    T* data = memory.release();
    py::capsule owner(data, [](void* p) { delete[] static_cast<T*>(p); });
    // Passing an owner makes numpy wrap the memory; without one pybind11 would copy it. The layout
    // is one channel after the other: sample i of channel c sits at c * samples + i.
    return py::array_t<T>({channels, samples}, data, owner);
}

// The converter values of a play() argument: integers within `bits`, or
// floats in -1..1 scaled to the largest code. C order, channels x samples.
std::vector<int32_t> playback_values(const SampleView& view, int bits) {
    const size_t n = static_cast<size_t>(view.samples.samples) * static_cast<size_t>(view.samples.channels);
    // 12 bits gives -2048 .. 2047. The shift needs bits of at least 1, which play checks first,
    // and 64-bit limits keep the comparisons below free of overflow.
    const int64_t low = -(int64_t{1} << (bits - 1)), high = (int64_t{1} << (bits - 1)) - 1;
    std::vector<int32_t> values(n);
    // Serves both integer types. The index in the message counts through the whole array: with 2
    // channels of 100 samples, sample 150 is sample 50 of the second channel.
    auto take = [&](const auto* data) {
        for (size_t i = 0; i < n; ++i) {
            if (data[i] < low || data[i] > high)
                throw py::value_error("sample " + std::to_string(i) + " (" + std::to_string(data[i]) +
                                      ") is outside the " + std::to_string(bits) + "-bit range " +
                                      std::to_string(low) + " .. " + std::to_string(high));
            values[i] = static_cast<int32_t>(data[i]);
        }
    };
    switch (view.samples.type) {
    case KAVREL_SAMPLE_I16: take(static_cast<const int16_t*>(view.samples.data)); break;
    case KAVREL_SAMPLE_I32: take(static_cast<const int32_t*>(view.samples.data)); break;
    case KAVREL_SAMPLE_F64: {
        const double* data = static_cast<const double*>(view.samples.data);
        for (size_t i = 0; i < n; ++i) {
            // Written as a negated range test so that NaN, which fails every comparison, is
            // refused before it reaches llround.
            if (!(data[i] >= -1.0 && data[i] <= 1.0))
                throw py::value_error("float samples must lie in -1 .. 1; sample " + std::to_string(i) + " is " +
                                      std::to_string(data[i]));
            // Scaled by the largest positive code, so the range is symmetric: at 12 bits 1.0 gives
            // 2047 and -1.0 gives -2047, while 0.5 gives 1023.5, which rounds away from zero to
            // 1024.
            values[i] = static_cast<int32_t>(std::llround(data[i] * static_cast<double>(high)));
        }
        break;
    }
    }
    return values;
}

class Board;
// The board the library has current, so a call re-selects only when another
// Board came in between; guarded by the board lock.
const Board* current_board = nullptr;

// A handle on one board that may lose the library's selection to another Board and win it back at
// its next call. open_ says whether the user still holds it open, not whether it is the selected
// one.
class Board {
public:
    explicit Board(const std::optional<std::string>& serial) {
        if (serial) serial_ = *serial;
        // When connect() throws, the object never comes to exist and its destructor does not run;
        // connect() has by then cleared current_board, so no pointer to it stays behind.
        board_call([&] { connect(); });
        // Later reconnects use this serial, so they reach the same board even if another one would
        // now be found first.
        serial_ = board_.info.serial;  // the first board's, when none was named
    }
    // Covers an object dropped without close(). An exception leaving a destructor would end the
    // process, hence the catch-all.
    ~Board() {
        try {
            close();
        } catch (...) {
            // A board that is gone cannot be closed; nothing is left to release.
        }
    }
    // current_board identifies a Board by its address and the destructor closes the board, so a
    // copy would be taken for another board and close the same one twice.
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    void close() {
        if (!open_) return;
        // Cleared before the library is called, so a close that fails is not tried again by the
        // destructor.
        open_ = false;
        board_call([&] {
            // Closing acts on the library's current board: make it this one first.
            std::string error;
            // Calls open_board directly, since connect() would set open_ again and throw on
            // failure. If the board cannot be selected, nothing is closed.
            if (current_board != this && tool::open_board(serial_, board_, error) != 0) return;
            tool::close_board(board_);
            // Leaves no pointer to this object, so a later Board at the same address is not
            // mistaken for the current one.
            current_board = nullptr;
        });
    }

    py::array capture(int64_t samples, int channels, int bits, const std::string& code, const std::string& trigger,
                      std::optional<double> rate, double timeout, const std::optional<py::dict>& session) {
        require_open();
        // The request holds a 32-bit count, so the range is checked on the 64-bit argument before
        // the cast could cut it.
        if (samples <= 0 || samples > std::numeric_limits<uint32_t>::max())
            throw py::value_error("samples must be 1 to 2^32 - 1 per channel, not " + std::to_string(samples));
        tool::CaptureRequest request;
        request.samples = static_cast<uint32_t>(samples);
        request.channels = channels;
        request.bits = bits;
        request.code = code_format(code);
        request.trigger = trigger_source(trigger);
        // Without a rate the request keeps the value it was constructed with.
        if (rate) request.rate_hz = *rate;
        // The negated form refuses NaN as well as zero and negative rates.
        if (!(request.rate_hz > 0)) throw py::value_error("rate must be positive");
        request.timeout_s = timeout;
        request.session = session_entries(session);
        // Comes before the memory size is worked out from channels, so a refused request allocates
        // nothing.
        if (std::string error; !tool::check_capture_request(request, error)) throw py::value_error(error);

        // The readback writes the converter values straight into this memory,
        // which then becomes the array's: no copy of the samples.
        const size_t count = static_cast<size_t>(samples) * static_cast<size_t>(channels);
        // At most one of the two is filled, and which one later decides the dtype of the result.
        std::unique_ptr<int16_t[]> narrow;
        std::unique_ptr<int32_t[]> wide;
        // May run without the GIL, so it takes plain C++ memory and no numpy array. The memory is
        // left uninitialised; 4 channels of 65536 samples as int16 take 524288 bytes.
        const tool::CaptureAllocator allocate = [&] {
            tool::CaptureTarget target;
            if (tool::bit_packed(bits)) {
                wide = std::make_unique_for_overwrite<int32_t[]>(count);
                target.wide = wide.get();
            } else {
                narrow = std::make_unique_for_overwrite<int16_t[]>(count);
                target.narrow = narrow.get();
            }
            return target;
        };
        std::string error;
        const int32_t status = board_call([&] {
            // Done under the same lock as the capture, so another thread cannot select its board
            // in between.
            select();
            return tool::run_capture(*board_.library, request, allocate, nullptr, error);
        });
        // Thrown before adopt, so a failed capture frees its memory through the unique_ptr and no
        // partly filled array reaches Python.
        if (status != 0) throw_tool_failure(status, error);
        if (wide) return adopt(std::move(wide), channels, samples);
        return adopt(std::move(narrow), channels, samples);
    }

    void play(const py::object& x, int bits, const std::string& code, bool loop, bool trigger,
              const std::optional<py::dict>& session) {
        require_open();
        // Also protects the shifts in playback_values, which rely on bits being at least 1.
        if (bits < 1 || bits > tool::kMaxPlaybackBits)
            throw py::value_error("bits must be 1 to " + std::to_string(tool::kMaxPlaybackBits) + " for playback");
        const SampleView view = sample_view(x, OtherReals::float_in_unit_range, 2, "play");
        tool::PlaybackRequest request;
        // The channel count comes from the array's shape, not from an argument.
        request.channels = view.samples.channels;
        request.bits = bits;
        request.code = code_format(code);
        request.loop = loop;
        request.wait_for_trigger = trigger;
        request.session = session_entries(session);
        if (std::string error;
            !tool::check_playback_request(request, static_cast<size_t>(view.samples.samples), error))
            throw py::value_error(error);
        // Copies the samples out of the array while the GIL is held; the lambda below then works
        // on C++ data alone.
        const std::vector<int32_t> values = playback_values(view, bits);
        std::string error;
        const int32_t status = board_call([&] {
            // Built inside the lambda so that other Python threads can run during the conversion.
            const std::vector<uint8_t> pattern = tool::board_pattern(values, request.channels, bits, request.code);
            select();
            return tool::run_playback(*board_.library, request, pattern, nullptr, error);
        });
        if (status != 0) throw_tool_failure(status, error);
    }

    uint32_t read_register(int64_t address) {
        require_open();
        // Checked before the lock is taken, so a bad address does not wait for another thread's
        // capture.
        const uint32_t a = register_number(address, "address");
        uint32_t value = 0;
        const int32_t status = board_call([&] {
            // select() must come first: connect() may refill board_, and register_access() reads
            // the library pointer from it.
            select();
            return register_access().read_register(a, &value, 4);
        });
        check_status(status, "register read");
        return value;
    }

    void write_register(int64_t address, int64_t value) {
        require_open();
        // Both numbers are checked before the board is touched.
        const uint32_t a = register_number(address, "address"), v = register_number(value, "value");
        const int32_t status = board_call([&] {
            select();
            return register_access().write_register(a, v, 4);
        });
        check_status(status, "register write");
    }

    const std::string& serial() const { return serial_; }
    bool closed() const { return !open_; }
    py::dict info() const { return board_dict(board_.info); }

private:
    void require_open() const {
        // Without this test select() would quietly reopen a closed board, because close() leaves
        // current_board pointing elsewhere.
        if (!open_) throw py::value_error("the board " + serial_ + " is closed");
    }

    // Under the board lock.
    void connect() {
        std::string error;
        if (const int32_t s = tool::open_board(serial_, board_, error); s != 0) {
            // After a failed open the selection is unknown; null makes the next call of any Board
            // open its own again.
            current_board = nullptr;
            // Thrown with the GIL released, which works because BoardFailure holds only C++ data.
            throw_tool_failure(s, error.empty() ? "opening board " + serial_ : error);
        }
        current_board = this;
        open_ = true;
    }
    void select() {
        // With A and B open, calls in the order A, A, B, A reconnect at B and at the last A, but
        // not at the second A.
        if (current_board != this) connect();
    }
    const tool::BoardLibrary& register_access() const {
        // Both functions must be present even for a single read or write. The failure is a plain
        // RuntimeError, not a BoardError, as no board call was made.
        if (board_.library->read_register == nullptr || board_.library->write_register == nullptr)
            throw std::runtime_error("the " + std::string(tool::revision_name(board_.info.revision)) +
                                     " board's library has no register access over the FX3");
        return *board_.library;
    }

    std::string serial_;  // "" until opened: the first board
    tool::OpenBoard board_;
    bool open_ = false;
};

py::list list_boards() {
    std::vector<tool::BoardInfo> boards;
    std::string error;
    const int32_t status = board_call([&] {
        // Cleared before the listing, so open Board objects reconnect at their next call even when
        // the listing fails.
        current_board = nullptr;  // listing opens and closes every board
        return tool::list_boards(boards, error);
    });
    if (status != 0) throw_tool_failure(status, error.empty() ? "board listing" : error);
    py::list out;
    // The dicts are made here, after board_call, because creating Python objects needs the GIL.
    for (const tool::BoardInfo& b : boards) out.append(board_dict(b));
    return out;
}

constexpr const char* kBoardDoc = R"(One board of the table, opened for the life of the object.

Board(serial=None): the board with that serial (its first 8 characters
count), or the first board found. Each call selects this board first, so
several Board objects may be open at once; the board is closed by close(),
at the end of a with block, or when the object goes away.
BoardError when no such board answers.

Example:
    >>> with kavrel.Board("VRTL0001") as b:
    ...     x = b.capture(samples=65536, channels=2)
    ...     b.write_register(0x20004, 1))";

constexpr const char* kCaptureDoc = R"(Captures from the ADCs and returns the converter's values.

samples: per channel (1 .. 2^32 - 1, as far as the DDR holds them).
channels: 1 .. 32.  bits: the converter's resolution, 1 .. 32.
code: "offset" or "twos", the converter's code format; the values returned
are signed either way, sign-extended from `bits`.
trigger: "software" (sent by the call), "hardware" (the trigger input) or
"immediate".  rate: sample rate in Hz for the session (None: 245.76 MHz).
timeout: seconds for the trigger and the capture together.
session: {name: value} entries for the ADC session (the board library's key
names), applied after the ones built from the arguments, as
`kavrel capture --session FILE` does.

Returns a numpy array of shape (channels, samples): int16 up to 16 bits,
int32 above. The readback writes straight into the array's memory.
BoardError (with .status) when a board call fails, e.g. status 102 when no
trigger comes before the time-out; ValueError for bad arguments.

Example:
    >>> with kavrel.Board() as b:
    ...     x = b.capture(samples=65536, channels=4, bits=12)
    >>> x.shape, x.dtype
    ((4, 65536), dtype('int16'))
    >>> kavrel.analyze(x[0], rate=245.76e6, bits=12)["snr_db"])";

constexpr const char* kPlayDoc = R"(Plays samples out of the DACs, once or in a loop.

x: converter values as an int16 or int32 array within `bits` (signed), or
floats in -1 .. 1 scaled to the largest code; 1-D for one channel or of
shape (channels, samples). Playback plays whole blocks of 256 words.
bits: the DAC's resolution (1 .. 16); code: its code format, "offset" or
"twos".  loop: repeat the pattern (False: play it once).
trigger: wait for the hardware trigger input before playing.
session: {name: value} entries for the DAC session, applied last.
BoardError when a board call fails; ValueError for bad arguments.

Example:
    >>> with kavrel.Board() as b:
    ...     b.play(kavrel.tone(10e6, rate=245.76e6, samples=65536), bits=16))";

constexpr const char* kListDoc = R"(The boards found, as `kavrel list --json` shows them.

A list of dicts with serial, revision ("D" or "early"), family,
firmware_version, firmware_type (None on the earlier board), fx3 (True when
an FX3 answers) and ftdi_ports; empty when there is none.

Example:
    >>> [b["serial"] for b in kavrel.list_boards()]
    ['VRTL0001'])";

}  // namespace

void bind_board(py::module_& m) {
    using namespace py::literals;
    // __enter__ returns by reference so that "as b" names the same object, as a Board cannot be
    // copied. __exit__ returns None, so an exception raised in the with block goes on to the
    // caller after the board is closed.
    py::class_<Board>(m, "Board", kBoardDoc)
        .def(py::init<const std::optional<std::string>&>(), "serial"_a = py::none())
        .def("__enter__", [](Board& b) -> Board& { return b; }, py::return_value_policy::reference)
        .def("__exit__", [](Board& b, const py::args&) { b.close(); },
             "Closes the board at the end of a with block.")
        .def("close", &Board::close, "Closes the board's session (again: nothing).")
        .def_property_readonly("closed", &Board::closed, "True once the board is closed.")
        .def_property_readonly("serial", &Board::serial, "The board's 8-character serial.")
        .def_property_readonly("info", &Board::info,
                               "The board as list_boards() shows it (serial, revision, family, ...).")
        .def("capture", &Board::capture, kCaptureDoc, "samples"_a = 65536, "channels"_a = 1, "bits"_a = 16,
             "code"_a = "offset", "trigger"_a = "software", "rate"_a = py::none(), py::kw_only(), "timeout"_a = 10.0,
             "session"_a = py::none())
        .def("play", &Board::play, kPlayDoc, "x"_a, "bits"_a = 16, "code"_a = "offset", "loop"_a = true,
             py::kw_only(), "trigger"_a = false, "session"_a = py::none())
        .def("read_register", &Board::read_register,
             "Reads a 32-bit FPGA register.\n\nExample:\n    >>> hex(b.read_register(0x2000014))\n    '0x7'",
             "addr"_a)
        .def("write_register", &Board::write_register,
             "Writes a 32-bit FPGA register.\n\nExample:\n    >>> b.write_register(0x20004, 1)", "addr"_a,
             "value"_a)
        .def("__repr__", [](const Board& b) {
            return "<kavrel.Board " + b.serial() + (b.closed() ? " closed>" : ">");
        });
    m.def("list_boards", &list_boards, kListDoc);
}

}  // namespace kavrel::python
