// Fault sweep: a flow runs once clean, which counts the operations of every
// fault kind it makes; then, for each kind and each of those operations
// (evenly sampled), the flow runs again on a fresh board with that one
// operation failing. A faulted run must fail, or give the clean run's
// outcome; it must leave every protected file as it found it; and the same
// flow must succeed right after, with the fault cleared.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kavrel::sweep {

// What a run of a flow gives: its status and everything it delivered
// (buffers, files, what the board holds afterwards), as one byte string.
struct Outcome {
    int32_t status = 0;
    std::string result;
};

// Collects a flow's results into an outcome's byte string.
class Fingerprint {
public:
    Fingerprint& add(const void* data, size_t bytes);
    Fingerprint& add(const std::string& text) { return add(text.data(), text.size()); }
    Fingerprint& add_number(int64_t value) { return add(&value, sizeof value); }
    Fingerprint& add_file(const std::string& path);  // "missing" when absent
    std::string take() { return std::move(bytes_); }

private:
    Fingerprint& add_count(size_t bytes);
    std::string bytes_;
};

struct Flow {
    std::string name;
    int32_t revision = 1;                // of the board plugged for each run
    int32_t success = 0;                 // status of a run that worked
    std::function<void(int board)> prepare;   // settings of a fresh board, files from before
    std::function<bool(int board)> set_up;    // steps before the swept part, never faulted
    std::function<Outcome(int board)> run;
    // Files under their final names: a failed run leaves them as they were.
    std::vector<std::string> protected_files;
    // Reports a run may empty at its start: a failed run leaves them empty
    // or as they were, never with other content.
    std::vector<std::string> report_files;
};

struct KindResult {
    std::string kind;
    uint64_t operations = 0;  // counted by the clean run
    uint64_t runs = 0;
    uint64_t failed = 0;      // reported a failure
    uint64_t absorbed = 0;    // succeeded with the clean outcome
    uint64_t silent = 0;      // succeeded with another outcome
    uint64_t partial = 0;     // failed, leaving a protected file changed
    uint64_t unrecovered = 0; // the next clean run did not succeed as the clean one
    std::vector<std::string> findings;  // the first few, for the log
};

struct FlowResult {
    std::string flow;
    bool clean_ok = false;
    std::vector<KindResult> kinds;
    uint64_t runs() const;
    uint64_t silent() const;
    uint64_t partial() const;
    uint64_t unrecovered() const;
};

// Fault kinds of each board revision the sweep tries.
const std::vector<std::string>& fault_kinds(int32_t revision);

// At most `samples` indexes of 0..n-1, evenly spread (all when samples is 0
// or at least n).
std::vector<uint64_t> sample_indexes(uint64_t n, uint64_t samples);

// The sample limit: KAVREL_SWEEP_SAMPLES when set (0: all), else `fallback`.
uint64_t sample_limit(uint64_t fallback);

FlowResult sweep(const Flow& flow, uint64_t samples);

// One line per kind and a total line, as the test prints them.
std::string report(const FlowResult& result);

}  // namespace kavrel::sweep
