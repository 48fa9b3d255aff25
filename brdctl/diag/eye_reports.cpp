#include "brdctl/diag/eye_reports.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "brdctl/diag/eye_analysis.h"
#include "brdctl/diag/eye_plot.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

constexpr char kPlotTitle[] = "\n 2-D EyeMargin ESTIMATE ACROSS 32 PHASES (one UI)\n";
constexpr char kBerTitle[] = "\n 2-D EyeMargin ESTIMATE ACROSS 32 PHASES (one UI) using BERB\n";

// A report file opened for writing in text mode, closed on every path.
class ReportFile {
public:
    explicit ReportFile(const char* path) : file_(std::fopen(path, "w")) {}
    ~ReportFile() {
        if (file_) std::fclose(file_);
    }
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    explicit operator bool() const { return file_ != nullptr; }
    std::FILE* get() const { return file_; }

    // True when everything written reached the file.
    bool close() {
        std::FILE* f = std::exchange(file_, nullptr);
        if (!f) return false;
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
    if (!report) return KAVREL_FILE_ERROR;
    plot_eye(report.get(), grids, results, channel, PlotVariant::pattern_checker, sample_time_ms);
    return report.close() ? KAVREL_OK : KAVREL_FILE_ERROR;
}

bool make_ber_report_paths(const char* folder, BerReportPaths& out) {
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
    if (!plot) return KAVREL_FILE_ERROR;
    plot_eye(plot.get(), grids, results, channel, PlotVariant::ber, 0);
    write_ber_data(data.get(), grids, results);
    const bool plot_closed = plot.close();  // the plot first, then the values
    const bool data_closed = data.close();
    return plot_closed && data_closed ? KAVREL_OK : KAVREL_FILE_ERROR;
}

}  // namespace kavrel::brdctl
