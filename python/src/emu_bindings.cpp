/*
 * Puts the virtual board calls of kavrel_emu behind Python functions. They run through board_call,
 * and a refused call becomes a ValueError that names the argument at fault. plug hands out the id
 * that the other functions take; most of them check it with require_board first, so a bad id is
 * reported apart from a bad name or description. set_tones is built on top of set_source: it turns
 * tones into a description and passes that on. bind_emu then registers the functions in a
 * submodule.
 */
#include "emu_bindings.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <pybind11/numpy.h>

#include <pybind11/stl.h>

#include "board_call.h"
#include "cli/common/capture_session.h"
#include "tool_options.h"
#include "kavrel/emu.h"

namespace py = pybind11;

namespace kavrel::python {

namespace {

// Every board, plugged or pulled, answers its "ftdi_ports" setting.
bool known_board(int32_t board) {
    // The value read is thrown away; only the status tells whether the id exists.
    int64_t ports = 0;
    return kavrel_emu_get(board, "ftdi_ports", &ports) == 0;
}

// Comes before the real call in the functions below. Once it has passed, they can blame a non-zero
// status on the setting name, source, register or fault kind in their message.
void require_board(int32_t board) {
    if (!board_call([&] { return known_board(board); }))
        throw py::value_error("no virtual board with id " + std::to_string(board));
}

int32_t plug(const std::string& serial, int32_t revision) {
    // Both arguments are checked before the board call, so these messages can name the wrong one.
    // A negative id further down says only that the plug was refused.
    if (serial.size() != 8) throw py::value_error("a virtual board's serial has 8 characters, not \"" + serial + "\"");
    if (revision != 0 && revision != 1)
        throw py::value_error("revision must be 1 (revision D) or 0 (the earlier board)");
    // Zero and above are valid ids; only a negative result means failure. The lambda borrows the
    // text of `serial`, which lives until this function returns.
    const int32_t id = board_call([&] { return kavrel_emu_plug(serial.c_str(), revision); });
    if (id < 0) throw py::value_error("the virtual board " + serial + " cannot be plugged");
    return id;
}

// Does without require_board: a pulled board still answers its settings and would pass that check.
// The status of the unplug call itself tells whether the board was plugged.
void unplug(int32_t board) {
    if (board_call([&] { return kavrel_emu_unplug(board); }) != 0)
        throw py::value_error("no plugged virtual board with id " + std::to_string(board));
}

void unplug_all() {
    board_call([] { kavrel_emu_unplug_all(); });
}

void set(int32_t board, const std::string& name, int64_t value) {
    require_board(board);
    if (board_call([&] { return kavrel_emu_set(board, name.c_str(), value); }) != 0)
        throw py::value_error("virtual board setting \"" + name + "\" cannot be set");
}

int64_t get(int32_t board, const std::string& name) {
    require_board(board);
    // The value is returned only after a zero status, so this initial 0 never reaches Python as an
    // answer.
    int64_t value = 0;
    if (board_call([&] { return kavrel_emu_get(board, name.c_str(), &value); }) != 0)
        throw py::value_error("no virtual board setting \"" + name + "\"");
    return value;
}

void set_source(int32_t board, const std::string& description) {
    require_board(board);
    if (board_call([&] { return kavrel_emu_set_source(board, description.c_str()); }) != 0)
        throw py::value_error("not a capture source description: \"" + description + "\"");
}

// `words` is an upper limit: when fewer words are read, the returned array is shorter and no error
// is raised.
py::array_t<uint16_t> ddr_read(int32_t board, int64_t word_offset, int64_t words) {
    // Must stand before the casts below, which would turn -1 into an enormous unsigned offset or
    // count.
    if (word_offset < 0 || words < 0) throw py::value_error("word_offset and words must not be negative");
    require_board(board);
    // The array is allocated at its full requested length and its pointer taken before board_call,
    // so the lambda works on plain memory and touches no Python object.
    py::array_t<uint16_t> out(static_cast<py::ssize_t>(words));
    uint16_t* data = out.mutable_data();
    const size_t read = board_call([&] {
        return kavrel_emu_ddr_read(board, static_cast<uint64_t>(word_offset), data, static_cast<size_t>(words));
    });
    // Asking for 4096 words and getting 1000 gives shape (1000,), so the unfilled tail is not
    // shown to the caller. Resizing can move the buffer, so `data` must not be used after this
    // line.
    if (read < static_cast<size_t>(words)) out.resize({static_cast<py::ssize_t>(read)});
    return out;
}

uint32_t board_register(int32_t board, uint32_t address) {
    require_board(board);
    uint32_t value = 0;
    if (board_call([&] { return kavrel_emu_register(board, address, &value); }) != 0)
        throw py::value_error("register " + std::to_string(address) + " cannot be read");
    return value;
}

// `after` operations of the kind pass before `count` of them fail: with after=2 and count=1 the
// third one fails.
void fault(int32_t board, const std::string& kind, uint32_t after, uint32_t count) {
    require_board(board);
    if (board_call([&] { return kavrel_emu_fault(board, kind.c_str(), after, count); }) != 0)
        throw py::value_error("fault kind \"" + kind + "\" cannot be armed on board " + std::to_string(board));
}

// The source that makes a capture of len(tones) channels at `bits` and `code`
// deliver exactly these tones, as `kavrel --virtual-tones` sets it.
void set_tones(int32_t board, const std::vector<std::tuple<double, double, double>>& tones, int bits,
               const std::string& code) {
    // This request starts no capture. It describes the layout, so that the tool's own check and
    // source builder can work from it.
    tool::CaptureRequest request;
    // The number of tones sets the channel count, so a list of the wrong length is judged by
    // check_capture_request as a wrong channel count.
    request.channels = static_cast<int>(tones.size());
    request.bits = bits;
    request.code = code_format(code);
    // The check comes before the source is built and before the board id is looked at, so a bad
    // layout is reported first. Its text becomes the ValueError message.
    if (std::string error; !tool::check_capture_request(request, error)) throw py::value_error(error);
    std::vector<tool::VirtualTone> virtual_tones;
    // The tuple fields go over by position, and the list order is kept because it assigns the
    // tones to the channels.
    for (const auto& [frequency, amplitude, noise] : tones) virtual_tones.push_back({frequency, amplitude, noise});
    // set_source does the board check and the error handling for this function too.
    set_source(board, tool::virtual_tones_source(request, virtual_tones));
}

constexpr const char* kTonesDoc = R"(Gives a virtual board one tone per channel for captures of that layout.

tones: [(frequency, amplitude, noise), ...], one per channel: frequency in
cycles per sample, amplitude and noise RMS as fractions of full scale.
A capture of len(tones) channels at the same bits and code then returns
exactly these tones (the source kavrel --virtual-tones sets).

Example:
    >>> kavrel.emu.set_tones(board, [(0.01, 0.5, 1e-4), (0.02, 0.25, 0)], bits=12)
    >>> x = b.capture(samples=65536, channels=2, bits=12))";

constexpr const char* kEmuDoc = R"(Virtual KAVREL72 boards, answering through the same transfers as real ones.

A plugged board is found by kavrel.list_boards() and kavrel.Board like any
other. Settings and capture sources are those of include/kavrel/emu.h.

Example:
    >>> import kavrel, kavrel.emu
    >>> board = kavrel.emu.plug("VRTL0001")
    >>> kavrel.emu.set_source(board, "tones:bits=12;ch1=0.01/0.5/0.001")
    >>> with kavrel.Board("VRTL0001") as b:
    ...     x = b.capture(samples=4096, bits=12)
    >>> kavrel.emu.unplug(board))";

constexpr const char* kPlugDoc = R"(Plugs a virtual board and returns its id (never reused in a process).

serial: 8 characters; revision: 1 the revision-D board, 0 the earlier board.

Example:
    >>> board = kavrel.emu.plug("VRTL0001", revision=1))";

constexpr const char* kSetDoc = R"(Sets a named setting of a virtual board (ValueError for an unknown name).

Example:
    >>> kavrel.emu.set(board, "software_trigger_ignored", 1))";

constexpr const char* kSourceDoc = R"(Sets the capture source of a virtual board (and rewinds its stream).

"ramp", or "tones:<setting>;..." with bits=N, format=offset|twos, seed=N,
pattern=c,c,..., packing=..., chN=F/A/R (frequency in cycles per sample,
amplitude and noise RMS as fractions of full scale). Sample i of channel c:
s = llround(A (2^(N-1) - 1) sin(2 pi F i) + R 2^(N-1) g).

Example:
    >>> kavrel.emu.set_source(board, "tones:bits=16;pattern=1,2;ch1=0.01/0.5/0;ch2=0.02/0.25/0"))";

constexpr const char* kDdrDoc = R"(Words of a virtual board's DDR (what uploads left there), as uint16.

Example:
    >>> b.play(kavrel.tone(0.01, 1.0, 4096))
    >>> words = kavrel.emu.ddr_read(board, 0, 4096))";

}  // namespace

// The names in quotes with _a are the Python keyword arguments, so renaming one breaks callers
// that pass it by name. pybind11 converts arguments before the C++ function runs; a value that
// does not fit its type raises TypeError, not the ValueError used above.
void bind_emu(py::module_& m) {
    using namespace py::literals;
    py::module_ emu = m.def_submodule("emu", kEmuDoc);
    emu.def("plug", &plug, kPlugDoc, "serial"_a, "revision"_a = 1);
    emu.def("unplug", &unplug, "Pulls a virtual board: listings no longer show it and every transfer to it fails.",
            "board"_a);
    emu.def("unplug_all", &unplug_all, "Removes every virtual board of the process.");
    emu.def("set", &set, kSetDoc, "board"_a, "name"_a, "value"_a);
    emu.def("get", &get,
            "Reads a named setting of a virtual board (ValueError for an unknown name).\n\n"
            "Example:\n    >>> kavrel.emu.get(board, \"playback_state\")\n    2",
            "board"_a, "name"_a);
    emu.def("set_source", &set_source, kSourceDoc, "board"_a, "description"_a);
    // The defaults describe a 16-bit offset capture; for another layout the caller has to pass the
    // same bits and code here and to the capture.
    emu.def("set_tones", &set_tones, kTonesDoc, "board"_a, "tones"_a, "bits"_a = 16, "code"_a = "offset");
    emu.def("ddr_read", &ddr_read, kDdrDoc, "board"_a, "word_offset"_a, "words"_a);
    // `register` is a reserved word in C++, so the function has a different name here than in
    // Python.
    emu.def("register", &board_register,
            "The current content of an FPGA register of a virtual board.\n\n"
            "Example:\n    >>> hex(kavrel.emu.register(board, 0x2000014))",
            "board"_a, "address"_a);
    // With the defaults, after=0 and count=1, the very next operation of the kind fails.
    emu.def("fault", &fault,
            "Makes the `count` operations of a kind (\"bulk_in\", \"register_write\", \"unplug\", ...) that\n"
            "follow the next `after` ones fail.\n\n"
            "Example:\n    >>> kavrel.emu.fault(board, \"bulk_in\", 0, 1)",
            "board"_a, "kind"_a, "after"_a = 0, "count"_a = 1);
}

}  // namespace kavrel::python
