/*
 * Turns measured grids into report files: the grids are analysed once, the files opened, the text
 * rendered and each file closed with a check. The rendering functions report no errors themselves;
 * failures collect in the stream and surface when ReportFile closes it, which decides the returned
 * status. For the BER scan, make_ber_report_paths must succeed first, as the functions that create
 * and fill the two files rely on the names it builds.
 */
#include "brdctl/diag/eye_reports.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "brdctl/diag/eye_analysis.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

constexpr char kPlotTitle[] = "\n 2-D EyeMargin ESTIMATE ACROSS 32 PHASES (one UI)\n";
constexpr char kBerTitle[] = "\n 2-D EyeMargin ESTIMATE ACROSS 32 PHASES (one UI) using BERB\n";

// A report file opened for writing in text mode, closed on every path.
class ReportFile {
public:
    explicit ReportFile(const char* path) : file_(std::fopen(path, "w")) {}
    // Covers early returns. After close() the pointer is null, so the stream is not closed twice.
    ~ReportFile() {
        if (file_) std::fclose(file_);
    }
    // A copy would be a second owner and close the same stream again.
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    explicit operator bool() const { return file_ != nullptr; }
    std::FILE* get() const { return file_; }

    // True when everything written reached the file.
    bool close() {
        // Ownership is given up before anything can fail, so the destructor has nothing left to
        // do. A second call finds null and returns false.
        std::FILE* f = std::exchange(file_, nullptr);
        if (!f) return false;
        // The error flag has to be read before fclose, which ends the stream's life. fclose also
        // flushes buffered text, so a disk that fills up only then is caught by its own result.
        const bool written = std::ferror(f) == 0;
        return std::fclose(f) == 0 && written;
    }

private:
    std::FILE* file_;
};

}  // namespace

int32_t write_plot_report(const char* path, const EyeGrids& grids, int32_t channel, int32_t sample_time_ms) {
    std::fputs(kPlotTitle, stdout);
    const EyeResults results = analyse_eye(grids);
    ReportFile report(path);
    // By now the title is printed and the analysis done, even if the file cannot be created.
    if (!report) return KAVREL_FILE_ERROR;
    plot_eye(report.get(), grids, results, channel, PlotVariant::pattern_checker, sample_time_ms);
    return report.close() ? KAVREL_OK : KAVREL_FILE_ERROR;
}

bool make_ber_report_paths(const char* folder, BerReportPaths& out) {
    // The limit fits the longer name exactly: 185 characters, 14 for "/EyeQ Plot.txt" and the
    // terminating zero make 200, so neither snprintf truncates.
    if (std::strlen(folder) > kBerFolderMax) return false;
    std::snprintf(out.data, sizeof out.data, "%s/berdata.txt", folder);
    std::snprintf(out.plot, sizeof out.plot, "%s/EyeQ Plot.txt", folder);
    return true;
}

int32_t create_empty_ber_reports(const BerReportPaths& paths) {
    const auto create_empty = [](const char* path) {
        ReportFile file(path);
        return file && file.close();
    };
    // Both calls are made before the results are combined; putting them directly into the && would
    // skip the plot file when the data file fails.
    const bool data = create_empty(paths.data);
    const bool plot = create_empty(paths.plot);
    return data && plot ? KAVREL_OK : KAVREL_FILE_ERROR;
}

int32_t write_ber_reports(const BerReportPaths& paths, const EyeGrids& grids, int32_t channel) {
    std::fputs(kBerTitle, stdout);
    const EyeResults results = analyse_eye(grids);
    ReportFile data(paths.data);
    if (!data) return KAVREL_FILE_ERROR;
    ReportFile plot(paths.plot);
    // The values file is already truncated at this point, so when the plot cannot be opened it
    // stays behind empty, closed by its destructor.
    if (!plot) return KAVREL_FILE_ERROR;
    plot_eye(plot.get(), grids, results, channel, PlotVariant::ber, 0);
    write_ber_data(data.get(), grids, results);
    const bool plot_closed = plot.close();  // the plot first, then the values
    const bool data_closed = data.close();
    // Both streams are closed by now, so a failure in one does not keep the other from being
    // flushed.
    return plot_closed && data_closed ? KAVREL_OK : KAVREL_FILE_ERROR;
}

namespace {

constexpr int kLastStep = kEyeSteps - 1;

// Maps a printed column to its grid index, wrapping past the last phase: with start_phase 20,
// column 11 is phase 31 and column 12 is phase 0.
int column_phase(const EyeResults& results, int column) { return (results.start_phase + column) % kEyePhases; }

const char* tens_cell(int phase, PlotVariant variant) {
    // Below phase 10 the BER plot prints a zero and the pattern-checker plot a blank; both take
    // two characters.
    if (phase < 10) return variant == PlotVariant::ber ? " 0" : "  ";
    if (phase < 20) return " 1";
    if (phase < 30) return " 2";
    return " 3";
}

using Grid = float[kEyePhases][kEyeSteps];

// Calls f(grid, is_lower, step) for every row in plot order.
template <class F>
void for_each_row(const EyeGrids& grids, const PlotRows& rows, F&& f) {
    // Upper rows count down and lower rows count up, so the page runs from the top of the eye
    // through the centre line to the bottom.
    for (int r = rows.upper_top; r >= 0; --r) f(grids.upper, false, r);
    for (int r = 1; r <= rows.lower_last; ++r) f(grids.lower, true, r);
}

}  // namespace

PlotRows plot_rows(PlotVariant variant, const EyeResults& results) {
    // The BER plot ignores the row bound and shows the full height, 64 upper and 63 lower rows.
    if (variant == PlotVariant::ber) return {kLastStep, kLastStep};
    // With a row bound of 1 the lower limit is 0 and no lower row is printed; the upper half still
    // shows steps 1 and 0.
    return {std::min(results.row_bound, kLastStep), std::min(results.row_bound - 1, kLastStep)};
}

void plot_eye(std::FILE* report, const EyeGrids& grids, const EyeResults& results, int32_t channel,
              PlotVariant variant, int32_t sample_time_ms) {
    std::fputs("\nPhase   ", report);
    for (int k = 0; k < kEyePhases; ++k) std::fputs(tens_cell(column_phase(results, k), variant), report);
    std::fputs("\nStep    ", report);
    // The units digit stands below the tens digit of the line above, so phase 17 reads as 1 over
    // 7.
    for (int k = 0; k < kEyePhases; ++k) std::fprintf(report, "%2d", column_phase(results, k) % 10);
    std::fputs("\n========================================================================\n", report);

    for_each_row(grids, plot_rows(variant, results), [&](const Grid& grid, bool lower, int step) {
        if (lower)
            std::fprintf(report, "\n-%2d    :", step);
        else
            std::fprintf(report, "\n%2d     :", step);
        // Grids are indexed phase first, then step, so one printed row picks the same step from
        // each phase.
        for (int k = 0; k < kEyePhases; ++k)
            std::fputs(grid[column_phase(results, k)][step] == kOpenCell ? " ." : " x", report);
    });

    std::fputs("\n", report);
    std::fprintf(report, "\nHorizontal Eye Opening Ch %1d: %2d phases", channel, results.horizontal_phases);
    std::fprintf(report, "\nHorizontal Eye Opening Ch %1d: %.2f UI", channel,
                 static_cast<double>(results.horizontal_ui));
    std::fprintf(report, "\nOptimum Phase Ch %1d         : %2d", channel, results.optimum_phase);
    std::fprintf(report, "\nVertical Eye Opening Ch %1d  : %2d steps", channel, results.vertical_steps);
    if (variant == PlotVariant::pattern_checker)
        std::fprintf(report, "\nSampling time per sample     : %2d ms", sample_time_ms);
}

void write_ber_data(std::FILE* out, const EyeGrids& grids, const EyeResults& results) {
    for_each_row(grids, plot_rows(PlotVariant::ber, results), [&](const Grid& grid, bool, int step) {
        for (int k = 0; k < kEyePhases; ++k) {
            // The stored number is printed as it is, including the marker values that the plot
            // reduces to a dot or an x.
            const double value = grid[column_phase(results, k)][step];
            if (k + 1 < kEyePhases)
                std::fprintf(out, "%f%s", value, ",");
            else
                std::fprintf(out, "%f\n", value);
        }
    });
}

}  // namespace kavrel::brdctl
