// kavrel eye: eye scan of one link channel, as a heat map, a CSV of every
// point and the opening.
#include <cstdio>
#include <fstream>

#include "cli/commands.h"
#include "cli/eye_scan.h"
#include "cli/numbers.h"
#include "cli/output_files.h"
#include "cli/progress_bar.h"

namespace kavrel::cli {

namespace {

constexpr int kBerChannels = 8;
constexpr int kCheckerChannels = 256;
// Passed to the heat map as its floor: open points hold a BER of exactly 0, which has no
// logarithm.
constexpr double kBerFloor = 1e-12;

// An empty png or csv means that file is not written. The numbers stay text because the limit on
// channel depends on method, which run_eye looks at first.
struct EyeOptions {
    std::string channel = "0", method = "checker", dwell = "1", png, csv;
};

// The picture centres the optimum phase, as the scan's own report does, so
// an eye that wraps past phase 31 is drawn whole: column k is phase
// (optimum - 15 + k) mod 32.
constexpr int kCentreColumn = 15;

// The second modulo brings a negative remainder back into 0..31. With the optimum at phase 3,
// column 0 gives 3 - 15 = -12, which becomes phase 20, and column 15 gives phase 3 itself.
int phase_of_column(const EyeScan& scan, int column) {
    return ((scan.optimum_phase - kCentreColumn + column) % kEyePhases + kEyePhases) % kEyePhases;
}

// Only a rate of exactly 0 counts as open, so a single counted error closes a point.
bool open_at(const EyeScan& scan, int column, int step) {
    return scan.at(phase_of_column(scan, column), step).ber == 0.0;
}

// The open rectangle around the optimum phase: the open run of the centre
// line, and the open run of the optimum phase's column through step 0.
void opening_mark(const EyeScan& scan, kavrel_heatmap_options& h) {
    const int x = kCentreColumn;
    // With the centre itself closed there is no run to grow from, so the mark fields keep their
    // defaults.
    if (!open_at(scan, x, 0)) return;
    // Each end starts at the centre and moves outward while the next point is open. The runs stop
    // at the picture's border, columns 0 and 31 or steps -63 and 63, and do not wrap round.
    int left = x, right = x, low = 0, high = 0;
    while (left > 0 && open_at(scan, left - 1, 0)) --left;
    while (right < kEyePhases - 1 && open_at(scan, right + 1, 0)) ++right;
    while (low > -(kEyeSteps - 1) && open_at(scan, x, low - 1)) --low;
    while (high < kEyeSteps - 1 && open_at(scan, x, high + 1)) ++high;
    h.has_mark = 1;
    h.mark_column0 = left;
    h.mark_column1 = right;
    // Rows count from step -63, so 63 is added: an open run from step -10 to 12 is marked as rows
    // 53 to 75, both included.
    h.mark_row0 = low + kEyeSteps - 1;
    h.mark_row1 = high + kEyeSteps - 1;
}

// The values go in row by row from step -63 upward, in picture columns rather than phases. The
// axis origins and the mark set below rely on this same order.
void write_png(const EyeScan& scan, const std::string& path, int channel, const std::string& method) {
    std::vector<double> values;
    for (int step = -(kEyeSteps - 1); step < kEyeSteps; ++step)
        for (int column = 0; column < kEyePhases; ++column)
            values.push_back(scan.at(phase_of_column(scan, column), step).ber);
    kavrel_heatmap_options h;
    kavrel_heatmap_options_default(&h);
    const std::string title = "Eye of channel " + std::to_string(channel) + " (" + method + " scan): " +
                              std::to_string(scan.opening_phases) + " phases, " + std::to_string(scan.opening_steps) +
                              " steps open";
    const std::string x_label = "phase from the optimum phase " + std::to_string(scan.optimum_phase) + " (1/32 UI)";
    // The options hold bare pointers into these strings, so title and x_label must live until the
    // plot call returns.
    h.title = title.c_str();
    h.x_label = x_label.c_str();
    h.y_label = "voltage step";
    // The checker's report tells only open from closed.
    const bool ber = method == "ber";
    h.value_label = ber ? "BER" : "1 = errors";
    // Column k is labelled k - 15, so the axis runs from -15 to 16 with the optimum phase at 0.
    h.x_first = -kCentreColumn;
    h.x_step = 1;
    h.y_first = -(kEyeSteps - 1);
    h.y_step = 1;
    h.log_scale = ber ? 1 : 0;
    h.floor = kBerFloor;
    opening_mark(scan, h);
    check_analysis(kavrel_plot_heatmap(path.c_str(), values.data(), kEyePhases, kEyeRows, &h), "--png");
}

// Writes beside the target and renames at the end, so a failed write leaves an earlier CSV at that
// path as it was. The inner block closes the stream before the rename.
void write_csv(const EyeScan& scan, const std::string& path) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary);
        out << "phase,step,errors,bits,ber\n";
        char line[128];
        // Rows are ordered by true phase 0 to 31, unlike the picture, which is shifted to centre
        // the optimum.
        for (int step = -(kEyeSteps - 1); step < kEyeSteps; ++step)
            for (int p = 0; p < kEyePhases; ++p) {
                const EyePoint& e = scan.at(p, step);
                // Without the engine's counts the errors and bits columns stay empty, so they
                // cannot be mistaken for counted zeros. Seventeen significant digits let a reader
                // recover the exact double.
                if (e.counted)
                    std::snprintf(line, sizeof line, "%d,%d,%llu,%llu,%.17g\n", p, step,
                                  static_cast<unsigned long long>(e.errors), static_cast<unsigned long long>(e.bits),
                                  e.ber);
                else
                    std::snprintf(line, sizeof line, "%d,%d,,,%.17g\n", p, step, e.ber);
                out << line;
            }
        // Flushing first brings a late write error, such as a full disk, into the stream state
        // tested next.
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            throw Failure("--csv: cannot write " + path);
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw Failure("--csv: cannot write " + path);
    }
}

void run_eye(Context& context, const EyeOptions& o) {
    const bool ber = o.method == "ber";
    const int channel =
        static_cast<int>(parse_count(o.channel, "--channel", (ber ? kBerChannels : kCheckerChannels) - 1));
    const int dwell = static_cast<int>(parse_count(o.dwell, "--dwell", 60000));
    if (dwell < 1) throw UsageError("--dwell must be at least 1 ms");
    // Output folders are checked before the scan because the scan can be long: 4064 points at the
    // 60000 ms limit take over 67 hours.
    if (!o.png.empty()) check_output_folder(o.png, "--png");
    if (!o.csv.empty()) check_output_folder(o.csv, "--csv");
    const tool::BoardLibrary& lib = context.library();
    ProgressBar bar("eye scan", context.progress_wanted());
    EyeScan scan;
    {
        const auto quiet = context.library_output();
        // The scan reports a fraction from 0 to 1 through this lambda; bar is captured by
        // reference and outlives the call.
        scan = run_eye_scan(lib, ber ? EyeMethod::ber : EyeMethod::checker, channel, dwell,
                            [&](double f) { bar.update(f); });
    }
    bar.finish();
    std::vector<std::string> files;
    if (!o.png.empty()) {
        // A path joins the list only once its file is written. If the CSV then fails, the
        // exception skips the result, but a PNG already written stays.
        write_png(scan, o.png, channel, o.method);
        files.push_back(o.png);
    }
    if (!o.csv.empty()) {
        write_csv(scan, o.csv);
        files.push_back(o.csv);
    }
    char text[400];
    std::snprintf(text, sizeof text,
                  "eye of channel %d (%s scan, %d ms per point)\nhorizontal opening  %d phases (%.3f UI)\n"
                  "vertical opening    %d steps\noptimum phase       %d\n",
                  channel, o.method.c_str(), dwell, scan.opening_phases, scan.opening_ui, scan.opening_steps,
                  scan.optimum_phase);
    std::string out = text;
    for (const std::string& f : files) out += "wrote " + f + "\n";
    context.result({{"channel", channel},
                    {"method", o.method},
                    {"dwell_ms", dwell},
                    {"opening_phases", scan.opening_phases},
                    {"opening_ui", scan.opening_ui},
                    {"opening_steps", scan.opening_steps},
                    {"optimum_phase", scan.optimum_phase},
                    {"files", files}},
                   out);
}

}  // namespace

void add_eye_command(CLI::App& app, Context& context, Action& action) {
    auto o = std::make_shared<EyeOptions>();
    CLI::App* e = app.add_subcommand("eye", "eye scan of one link channel (pattern checker or BER engine)");
    e->add_option("--channel", o->channel, "link channel: logical channel (checker) or 0 to 7 (ber); default 0")->type_name("C");
    e->add_option("--method", o->method, "checker or ber (default checker)")->type_name("METHOD")->check(CLI::IsMember({"checker", "ber"}));
    e->add_option("--dwell", o->dwell, "milliseconds per point (default 1)")->type_name("MS");
    e->add_option("--png", o->png, "heat map: phase across, voltage step up, BER in colour, the opening outlined")->type_name("PNG");
    e->add_option("--csv", o->csv, "every point: phase, step, errors, bits, BER")->type_name("FILE");
    e->footer(example("  kavrel eye --channel 2 --png eye.png\n  kavrel eye --method ber --csv eye.csv --json"));
    // The limits on channel and dwell are checked when the stored action runs, not here; only the
    // method name is checked during parsing.
    e->callback([&context, &action, o] { action = [&context, o] { run_eye(context, *o); }; });
}

}  // namespace kavrel::cli
