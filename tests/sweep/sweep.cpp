/*
 * Replays a flow with one injected fault at a time and sorts each run by how it ended. sweep()
 * reads the emulator's operation counters around a clean run, sample_indexes() picks which
 * operations to fail, and faulted_run() adds its verdict to the tallies of that fault kind, which
 * report() turns into text. Outcomes are compared as byte strings, so what a flow puts in its
 * Fingerprint decides what the sweep can notice. The runs share the emulator and the library's
 * open ports, so they go one after another, each starting from fresh_board().
 */
#include "sweep/sweep.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "kavrel/brdctl.h"
#include "kavrel/emu.h"

namespace kavrel::sweep {

namespace {

// Limits the messages per fault kind; the counters go on past it.
constexpr size_t kFindingsKept = 5;

// Standard output and error go to /dev/null while it lives: the flows print
// their progress, thousands of times over in a sweep.
class Silence {
public:
    Silence() {
        // Text already buffered must leave before the descriptors change, or it would end up in
        // /dev/null.
        std::fflush(stdout);
        std::fflush(stderr);
        out_ = dup(1);
        err_ = dup(2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        close(null);
    }
    ~Silence() {
        // Flushed while 1 and 2 still point to /dev/null; later, the flows' buffered text would
        // reach the restored output.
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(out_, 1);
        dup2(err_, 2);
        close(out_);
        close(err_);
    }
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;

private:
    int out_ = -1;
    int err_ = -1;
};

// An unreadable file gives nullopt and an empty one an empty string; the check on report files
// depends on the difference.
std::optional<std::string> file_content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using Snapshot = std::vector<std::optional<std::string>>;

Snapshot snapshot(const std::vector<std::string>& paths) {
    Snapshot s;
    for (const auto& p : paths) s.push_back(file_content(p));
    return s;
}

// A fresh board for each run, and the library without a board selected.
int fresh_board(const Flow& flow) {
    KAVREL72BrdCtrl_Close_KVR_Ports();
    kavrel_emu_unplug_all();
    const int board = kavrel_emu_plug(flow.revision == 1 ? "RE10RARa" : "EARLY001", flow.revision);
    if (flow.prepare) flow.prepare(board);
    return board;
}

bool set_up(const Flow& flow, int board) { return !flow.set_up || flow.set_up(board); }

void note(KindResult& k, uint64_t index, const std::string& what) {
    if (k.findings.size() < kFindingsKept) k.findings.push_back(k.kind + " #" + std::to_string(index) + ": " + what);
}

// One faulted run and the clean run after it.
void faulted_run(const Flow& flow, const Outcome& clean, KindResult& k, uint64_t index) {
    const int board = fresh_board(flow);
    if (!set_up(flow, board)) {
        // Counted as a non-recovery but not as a run, since the fault was never armed.
        note(k, index, "set-up failed");
        ++k.unrecovered;
        return;
    }
    const Snapshot protected_before = snapshot(flow.protected_files);
    const Snapshot reports_before = snapshot(flow.report_files);
    // Armed after set-up, because the indexes come from a count that also starts there: index 0 is
    // the first operation of the flow's run.
    kavrel_emu_fault(board, k.kind.c_str(), static_cast<uint32_t>(index), 1);
    const Outcome faulted = flow.run(board);
    kavrel_emu_fault(board, k.kind.c_str(), 0, 0);
    ++k.runs;

    if (faulted.status == flow.success) {
        if (faulted.result == clean.result) {
            ++k.absorbed;
        } else {
            ++k.silent;
            note(k, index, "success with another outcome");
        }
    } else {
        ++k.failed;
        bool changed = snapshot(flow.protected_files) != protected_before;
        const Snapshot reports_after = snapshot(flow.report_files);
        // A report may end up unchanged or empty. One that held "an earlier scan" passes with that
        // text or with none, but counts as changed with half a new scan, or when it is gone, since
        // nullopt is not an empty string.
        for (size_t i = 0; i < reports_after.size(); ++i)
            if (reports_after[i] != reports_before[i] && reports_after[i] != std::string()) changed = true;
        if (changed) {
            ++k.partial;
            note(k, index, "status " + std::to_string(faulted.status) + " left a file changed");
        }
    }

    if (k.kind == "unplug") return;  // the board is gone for good
    // Runs on the same board without prepare or set_up, so the flow has to cope with whatever
    // state the fault left.
    const Outcome again = flow.run(board);
    if (again.status != flow.success || again.result != clean.result) {
        ++k.unrecovered;
        note(k, index,
             "after status " + std::to_string(faulted.status) + " the next run gave " + std::to_string(again.status) +
                 (again.status == flow.success ? " with another outcome" : ""));
    }
}

}  // namespace

// The length goes first so that the borders between entries count: "ab" then "c" gives other bytes
// than "a" then "bc".
Fingerprint& Fingerprint::add(const void* data, size_t bytes) {
    add_count(bytes);
    bytes_.append(static_cast<const char*>(data), bytes);
    return *this;
}

Fingerprint& Fingerprint::add_count(size_t bytes) {
    const auto n = static_cast<uint64_t>(bytes);
    bytes_.append(reinterpret_cast<const char*>(&n), sizeof n);
    return *this;
}

Fingerprint& Fingerprint::add_file(const std::string& path) {
    const auto content = file_content(path);
    return content ? add(*content) : add(std::string("missing"));
}

uint64_t FlowResult::runs() const {
    uint64_t n = 0;
    for (const auto& k : kinds) n += k.runs;
    return n;
}
uint64_t FlowResult::silent() const {
    uint64_t n = 0;
    for (const auto& k : kinds) n += k.silent;
    return n;
}
uint64_t FlowResult::partial() const {
    uint64_t n = 0;
    for (const auto& k : kinds) n += k.partial;
    return n;
}
uint64_t FlowResult::unrecovered() const {
    uint64_t n = 0;
    for (const auto& k : kinds) n += k.unrecovered;
    return n;
}

const std::vector<std::string>& fault_kinds(int32_t revision) {
    static const std::vector<std::string> ftdi = {"ftdi_write", "ftdi_write_error", "ftdi_read", "ftdi_read_short",
                                                  "ftdi_queue", "ftdi_status", "ftdi_config", "ftdi_open",
                                                  "spi_idle", "unplug"};
    // Built from ftdi, which must therefore be declared first.
    static const std::vector<std::string> revision_d = [] {
        std::vector<std::string> kinds = {"control", "register_write", "register_read", "bulk_in",
                                          "bulk_in_short", "bulk_out", "bulk_out_short"};
        kinds.insert(kinds.end(), ftdi.begin(), ftdi.end());
        return kinds;
    }();
    return revision == 1 ? revision_d : ftdi;
}

std::vector<uint64_t> sample_indexes(uint64_t n, uint64_t samples) {
    std::vector<uint64_t> out;
    // This also takes n = 0, which gives an empty list, so n - 1 below cannot wrap. Below, 4
    // samples of 10 operations give j * 9 / 3, that is 0, 3, 6 and 9; a single sample gets index 0
    // without the division by samples - 1.
    if (samples == 0 || samples >= n) {
        for (uint64_t i = 0; i < n; ++i) out.push_back(i);
        return out;
    }
    // The first and the last always, the rest evenly between.
    for (uint64_t j = 0; j < samples; ++j)
        out.push_back(samples == 1 ? 0 : j * (n - 1) / (samples - 1));
    return out;
}

uint64_t sample_limit(uint64_t fallback) {
    const char* text = std::getenv("KAVREL_SWEEP_SAMPLES");
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

FlowResult sweep(const Flow& flow, uint64_t samples) {
    FlowResult result;
    result.flow = flow.name;
    Silence quiet;

    const int board = fresh_board(flow);
    if (!set_up(flow, board)) return result;
    const auto& kinds = fault_kinds(flow.revision);
    std::vector<uint64_t> before;
    // Set-up has already made operations, so the counts are differences: 12 before the run and 40
    // after it mean 28 to sweep.
    for (const auto& kind : kinds) before.push_back(kavrel_emu_fault_ops(board, kind.c_str()));
    const Outcome clean = flow.run(board);
    result.clean_ok = clean.status == flow.success;
    if (!result.clean_ok) return result;
    for (size_t i = 0; i < kinds.size(); ++i) {
        KindResult k;
        k.kind = kinds[i];
        k.operations = kavrel_emu_fault_ops(board, kinds[i].c_str()) - before[i];
        // Kinds the flow never uses are dropped here and get no line in the report.
        if (k.operations > 0) result.kinds.push_back(std::move(k));
    }
    for (KindResult& k : result.kinds)
        for (const uint64_t index : sample_indexes(k.operations, samples)) faulted_run(flow, clean, k, index);
    return result;
}

std::string report(const FlowResult& r) {
    std::ostringstream out;
    for (const auto& k : r.kinds) {
        out << r.flow << " " << k.kind << ": " << k.operations << " operations, " << k.runs << " runs, " << k.failed
            << " failed, " << k.absorbed << " absorbed, " << k.silent << " silent successes, " << k.partial
            << " partial files, " << k.unrecovered << " non-recoveries\n";
        for (const auto& f : k.findings) out << "    " << f << "\n";
    }
    out << r.flow << " total: " << r.runs() << " runs, " << r.silent() << " silent successes, " << r.partial()
        << " partial files, " << r.unrecovered() << " non-recoveries\n";
    return out.str();
}

}  // namespace kavrel::sweep
