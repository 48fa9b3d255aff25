// The report files of the two eye scans: the pattern-checker plot file, and
// the BER scan's "berdata.txt" and "EyeQ Plot.txt" in the caller's folder.
// Each prints its scan's title to the standard output, analyses the grids
// and writes its files in text mode. The text plot of a measured eye with
// its summary lines, and the BER scan's table of cell values in the same
// layout, write to a stream the caller opened (text mode) and leave checking
// it to the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "brdctl/diag/eye_analysis.h"
#include "brdctl/diag/eye_grids.h"

namespace kavrel::brdctl {

// Prints the title, analyses the grids and writes the plot (pattern-checker
// variant) to `path`, created or truncated. KAVREL_OK, or KAVREL_FILE_ERROR
// when the file cannot be created or not everything reached it.
int32_t write_plot_report(const char* path, const EyeGrids& grids, int32_t channel, int32_t sample_time_ms);

// The folder path is copied into 200-byte names with the file name appended.
inline constexpr size_t kBerPathSize = 200;
inline constexpr size_t kBerFolderMax = 185;

struct BerReportPaths {
    char data[kBerPathSize];  // <folder>/berdata.txt
    char plot[kBerPathSize];  // <folder>/EyeQ Plot.txt
};

// False, with nothing built, for a folder path over kBerFolderMax characters.
bool make_ber_report_paths(const char* folder, BerReportPaths& out);

// Creates both files empty. KAVREL_OK or KAVREL_FILE_ERROR.
int32_t create_empty_ber_reports(const BerReportPaths& paths);

// Prints the title, analyses the grids and writes both files (the plot in
// its BER variant). KAVREL_OK or KAVREL_FILE_ERROR.
int32_t write_ber_reports(const BerReportPaths& paths, const EyeGrids& grids, int32_t channel);

enum class PlotVariant { pattern_checker, ber };

// Rows shown: upper steps upper_top down to 0, then lower steps 1 up to
// lower_last. The pattern-checker plot runs from its row bound but never
// beyond step 63, the last step the grids hold.
struct PlotRows {
    int upper_top;
    int lower_last;
};
PlotRows plot_rows(PlotVariant variant, const EyeResults& results);

// sample_time_ms is printed by the pattern-checker variant only.
void plot_eye(std::FILE* report, const EyeGrids& grids, const EyeResults& results, int32_t channel,
              PlotVariant variant, int32_t sample_time_ms);

// One line of 32 comma-separated "%f" values per row of the BER plot (127
// lines), columns in plot order.
void write_ber_data(std::FILE* out, const EyeGrids& grids, const EyeResults& results);

}  // namespace kavrel::brdctl
