/*
 * Runs one of two eye scans through the board library's function pointers and turns the outcome
 * into an EyeScan. The checker path makes one blocking call and takes both the points and the
 * summary from its text report. The BER path drives numbered steps 1 to 5: the upper half is
 * scanned and read, then the lower half, then the report is produced. Points come from registers
 * where the library can read them, otherwise from a data file. The summary must be parsed before
 * that file, because the optimum phase decides which phase each column holds.
 */
#include "cli/eye_scan.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli/common/status_text.h"
#include "cli/context.h"
#include "cli/progress_bar.h"

namespace kavrel::cli {

namespace {

// Step 0 belongs to the upper half only, so the halves add 32 * 64 = 2048 and 32 * 63 = 2016
// points.
constexpr int kEyePoints = kEyePhases * kEyeSteps + kEyePhases * (kEyeSteps - 1);  // 4064
constexpr uint32_t kBerBlock = 0x900000;
constexpr uint32_t kRecordBytes = 16;
constexpr int kMaxEnginePolls = 3000;  // steps 2 and 4 wait 100 ms each: five minutes
constexpr int kPhaseCentreColumn = 15;  // the report puts the optimum phase in column 15

// A temporary folder for the library's report files, removed with its content.
class ReportFolder {
public:
    ReportFolder() {
        // mkdtemp replaces the X characters in place, so the name has to be a writable array.
        char name[] = "/tmp/kavrel-eye-XXXXXX";
        if (mkdtemp(name) == nullptr) throw Failure("eye: cannot make a folder for the scan reports");
        path_ = name;
    }
    ~ReportFolder() {
        // The error_code overload reports a failed removal without throwing, which matters in a
        // destructor that may run while a Failure is already in flight.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw Failure("eye: the scan wrote no report " + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

uint64_t read_u64(const tool::BoardLibrary& lib, uint32_t address) {
    uint32_t low = 0, high = 0;
    Context::check(lib.read_register(address, &low, 4), "eye: BER result block");
    Context::check(lib.read_register(address + 4, &high, 4), "eye: BER result block");
    // The low word sits at the lower address. The widening to 64 bits must come before the shift,
    // since shifting a 32-bit value by 32 is undefined.
    return uint64_t{high} << 32 | low;
}

// One half of the engine's result block, with the engine's own counts.
void read_ber_half(const tool::BoardLibrary& lib, EyeScan& scan, bool lower, const EyeProgress& progress,
                   double from) {
    for (int p = 0; p < kEyePhases; ++p) {
        // The lower half starts at 1 so that it does not overwrite step 0, which the upper half
        // has filled.
        for (int s = lower ? 1 : 0; s < kEyeSteps; ++s) {
            // Records lie phase by phase, 64 to a phase, and both halves use the same addresses.
            // Phase 1, step 2 is record 66, at 0x900000 + 66 * 16 = 0x900420.
            const uint32_t record = kBerBlock + static_cast<uint32_t>(p * kEyeSteps + s) * kRecordBytes;
            EyePoint& point = scan.at(p, lower ? -s : s);
            point.errors = read_u64(lib, record);
            point.bits = read_u64(lib, record + 8);
            point.counted = true;
            // Errors with a bit count of 0 give a rate of 1 instead of a division by zero.
            point.ber = point.errors == 0 ? 0.0
                        : point.bits == 0 ? 1.0
                                          : static_cast<double>(point.errors) / static_cast<double>(point.bits);
        }
        // Each half covers a quarter of the bar: 0.25 to 0.5 for the upper one, 0.75 to 1.0 for
        // the lower.
        if (progress) progress(from + 0.25 * (p + 1) / kEyePhases);
    }
}

void wait_for_engine(const tool::BoardLibrary& lib, int channel, int step, double dwell, const std::string& folder) {
    // The earlier board's wait steps only wait: they never report the end.
    if (lib.revision == tool::Revision::early) {
        lib.ber_eye(channel, dwell, folder.c_str(), step);
        return;
    }
    // Only a return of 1 ends the wait; other values lead to the next poll until the limit is
    // reached.
    for (int poll = 0; poll < kMaxEnginePolls; ++poll)
        if (lib.ber_eye(channel, dwell, folder.c_str(), step) == 1) return;
    throw Failure("eye: the BER engine never finished its scan");
}

// The earlier board's library leaves only its report: berdata.txt, columns
// in the plot's order, upper steps 63..0 then lower steps 1..63.
void read_ber_data(const std::string& text, EyeScan& scan) {
    // The phase shown in column 0, which needs the optimum phase already read from the report. An
    // optimum of 3 gives 20.
    const int start = ((scan.optimum_phase - kPhaseCentreColumn) % kEyePhases + kEyePhases) % kEyePhases;
    std::istringstream in(text);
    std::string line;
    for (int row = 0; row < kEyeRows && std::getline(in, line); ++row) {
        // Row 0 is step 63, row 63 is step 0, row 64 is step -1 and row 126 is step -63.
        const int step = row < kEyeSteps ? kEyeSteps - 1 - row : -(row - kEyeSteps + 1);
        std::istringstream cells(line);
        std::string cell;
        for (int k = 0; k < kEyePhases && std::getline(cells, cell, ','); ++k)
            scan.at((start + k) % kEyePhases, step).ber = std::strtod(cell.c_str(), nullptr);
    }
}

}  // namespace

void read_eye_report(const std::string& text, EyeScan& scan, bool fill_cells) {
    int found = 0;
    std::istringstream in(text);
    std::string line;
    std::vector<std::pair<int, std::string>> rows;
    while (std::getline(in, line)) {
        int ch = 0, n = 0;
        float unit_intervals = 0;
        // Both horizontal lines begin alike: their unit tells them apart.
        const bool phases = line.ends_with(" phases"), ui = line.ends_with(" UI");
        // sscanf counts conversions and does not tell whether the text after the last one matched,
        // so the line ending has to be tested as well. Otherwise "0.63 UI" would pass as 0 phases.
        if (phases && std::sscanf(line.c_str(), "Horizontal Eye Opening Ch %d: %d phases", &ch, &n) == 2) {
            scan.opening_phases = n;
            ++found;
        } else if (ui && std::sscanf(line.c_str(), "Horizontal Eye Opening Ch %d: %f UI", &ch, &unit_intervals) == 2) {
            scan.opening_ui = unit_intervals;  // printed to two decimals; replaced below
            ++found;
        } else if (std::sscanf(line.c_str(), "Optimum Phase Ch %d : %d", &ch, &n) == 2) {
            scan.optimum_phase = n;
            ++found;
        } else if (std::sscanf(line.c_str(), "Vertical Eye Opening Ch %d : %d steps", &ch, &n) == 2) {
            scan.opening_steps = n;
            ++found;
        } else if (line.size() > 8 && line[7] == ':') {
            int step = 0;
            // The minus sign is matched apart from the number because %d skips blanks: "-    5"
            // gives -5, where atoi would stop at the sign and return 0.
            if (std::sscanf(line.c_str(), "-%d", &step) == 1) step = -step;
            else step = std::atoi(line.c_str());
            rows.emplace_back(step, line.substr(8));
        }
    }
    if (found != 4) throw Failure("eye: the scan report has no opening summary");
    // Recomputed from the phase count for full precision: 20 phases give 0.625.
    scan.opening_ui = scan.opening_phases / static_cast<double>(kEyePhases);
    // The BER scan passes false, so the points it read from registers are not overwritten.
    if (!fill_cells) return;
    // Cells the report does not show lie beyond the opening: closed.
    for (EyePoint& p : scan.points) p.ber = 1.0;
    const int first = ((scan.optimum_phase - kPhaseCentreColumn) % kEyePhases + kEyePhases) % kEyePhases;
    for (const auto& [step, cells] : rows) {
        // Steps outside -63..63 would index beyond the points vector.
        if (step <= -kEyeSteps || step >= kEyeSteps) continue;
        // Each cell takes two characters, the second being the mark: column 0 is at index 1,
        // column 1 at index 3. A short row ends the loop early and its remaining cells stay
        // closed.
        for (int k = 0; k < kEyePhases && 2 * k + 1 < static_cast<int>(cells.size()); ++k)
            scan.at((first + k) % kEyePhases, step).ber = cells[2 * static_cast<size_t>(k) + 1] == '.' ? 0.0 : 1.0;
    }
}

EyeScan run_eye_scan(const tool::BoardLibrary& lib, EyeMethod method, int channel, int dwell_ms,
                     const EyeProgress& progress) {
    EyeScan scan;
    // Declared before the scan so that the folder is removed on return and on a throw alike; the
    // reports must be read while it exists.
    const ReportFolder folder;
    if (method == EyeMethod::checker) {
        if (lib.checker_eye == nullptr) throw Failure("eye: this board library has no pattern-checker scan");
        const std::string report = folder.path() + "/eye.txt";
        // The scan blocks for every point's dwell; the bar follows the clock.
        const int32_t status = run_timed(progress, kEyePoints * dwell_ms / 1000.0,
                                         [&] { return lib.checker_eye(channel, dwell_ms, report.c_str()); });
        Context::check(status, "eye: pattern-checker scan");
        read_eye_report(read_text(report), scan, true);
    } else {
        if (lib.ber_eye == nullptr) throw Failure("eye: this board library has no BER scan");
        const double dwell = dwell_ms;
        Context::check(lib.ber_eye(channel, dwell, folder.path().c_str(), 1), "eye: BER scan start");
        wait_for_engine(lib, channel, 2, dwell, folder.path());
        if (progress) progress(0.25);
        const bool counts = lib.read_register != nullptr;
        // The upper half must be read before step 3 starts the lower half, because both are read
        // from the same records.
        if (counts) read_ber_half(lib, scan, false, progress, 0.25);
        Context::check(lib.ber_eye(channel, dwell, folder.path().c_str(), 3), "eye: BER scan, lower half");
        wait_for_engine(lib, channel, 4, dwell, folder.path());
        if (counts) read_ber_half(lib, scan, true, progress, 0.75);
        Context::check(lib.ber_eye(channel, dwell, folder.path().c_str(), 5), "eye: BER scan report");
        read_eye_report(read_text(folder.path() + "/EyeQ Plot.txt"), scan, false);
        // This must follow read_eye_report, which sets the optimum phase used to place the
        // columns. The counted flags stay false on this path.
        if (!counts) read_ber_data(read_text(folder.path() + "/berdata.txt"), scan);
    }
    if (progress) progress(1.0);
    return scan;
}

}  // namespace kavrel::cli
