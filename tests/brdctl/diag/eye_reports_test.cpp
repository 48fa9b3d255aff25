// The report files of both eye scans, byte for byte.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "brdctl/diag/eye_reports.h"
#include "eye_grid_builder.h"
#include "kavrel/brdctl.h"
#include "report_text.h"
#include "support/temp_file.h"

namespace {

using kavrel::brdctl::BerReportPaths;
using kavrel::brdctl::EyeGrids;
using namespace kavrel::test;

std::string golden(const char* name) { return text_of(std::string(KAVREL_GOLDEN_DIR) + "/" + name); }

// An eye open at 28..3 on its centre line, with a few open cells around
// phase 0, a tiny error ratio at upper step 5 and a ratio of 0.5 at lower 3.
EyeGrids sample_eye() {
    auto b = GridBuilder().centre_open({28, 29, 30, 31, 0, 1, 2, 3});
    b.upper(0, 0, 4, 0.0f).upper(0, 5, 5, 1e-9f).upper(1, 0, 2, 0.0f);
    b.lower(0, 0, 2, 0.0f).lower(0, 3, 3, 0.5f).lower(31, 1, 1, 0.0f);
    return b.g;
}

class EyeReports : public ::testing::Test {
protected:
    TempDir dir;
    std::string path(const char* name) const { return (dir.path() / name).string(); }
};

TEST_F(EyeReports, PatternCheckerReportMatchesGolden) {
    const std::string report = path("eye.txt");
    ASSERT_EQ(kavrel::brdctl::write_plot_report(report.c_str(), sample_eye(), 3, 5), KAVREL_OK);
    EXPECT_EQ(text_of(report), golden("checker_plot.txt"));
}

TEST_F(EyeReports, BerReportsMatchGoldenAndListEveryCell) {
    BerReportPaths paths;
    ASSERT_TRUE(kavrel::brdctl::make_ber_report_paths(dir.path().c_str(), paths));
    ASSERT_EQ(kavrel::brdctl::write_ber_reports(paths, sample_eye(), 3), KAVREL_OK);
    EXPECT_EQ(text_of(path("EyeQ Plot.txt")), golden("ber_plot.txt"));

    const std::string data = text_of(path("berdata.txt"));
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data.back(), '\n');
    const auto lines = lines_of(data);
    ASSERT_EQ(lines.size(), 127u);
    const std::string closed_row = [] {
        std::string row = "1.000000";
        for (int k = 1; k < 32; ++k) row += ",1.000000";
        return row;
    }();
    EXPECT_EQ(lines[0], closed_row);  // upper step 63
    // Column 15 is the optimum phase 0; upper step 5 holds the tiny ratio,
    // which prints as zero here though the plot shows it closed.
    const auto cell = [&](size_t line, int column) {
        std::vector<std::string> values;
        std::istringstream row(lines[line]);
        for (std::string v; std::getline(row, v, ',');) values.push_back(v);
        EXPECT_EQ(values.size(), 32u);
        return values.at(static_cast<size_t>(column));
    };
    EXPECT_EQ(cell(63 - 5, 15), "0.000000");
    EXPECT_EQ(cell(63 - 0, 11), "0.000000");  // phase 28 on the centre line
    EXPECT_EQ(cell(63 - 0, 10), "1.000000");  // phase 27
    EXPECT_EQ(cell(64 + 2, 15), "0.500000");  // lower step 3
    EXPECT_EQ(cell(64 + 0, 14), "0.000000");  // lower step 1, phase 31
}

// From V = 108 on the row bound passes step 63; rows end there.
TEST_F(EyeReports, PatternCheckerRowsStopAtStep63) {
    auto b = GridBuilder().centre_open({14, 15, 16, 17});
    b.upper(16, 0, 63, 0.0f).lower(16, 0, 63, 0.0f);
    const std::string report = path("open.txt");
    ASSERT_EQ(kavrel::brdctl::write_plot_report(report.c_str(), b.g, 1, 20), KAVREL_OK);
    const auto lines = lines_of(text_of(report));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[5].substr(0, 9), "63     : ");  // first row after the header
    EXPECT_EQ(lines[5 + 64].substr(0, 9), "- 1    : ");
    EXPECT_EQ(lines[5 + 64 + 62].substr(0, 9), "-63    : ");
    EXPECT_EQ(lines[5 + 64 + 63], "");
    EXPECT_EQ(lines.back(), "Sampling time per sample     : 20 ms");
    EXPECT_NE(text_of(report).find("Vertical Eye Opening Ch 1  : 128 steps"), std::string::npos);
}

TEST_F(EyeReports, ReportThatCannotBeCreated) {
    const std::string missing = path("no/such/folder/eye.txt");
    EXPECT_EQ(kavrel::brdctl::write_plot_report(missing.c_str(), sample_eye(), 3, 5), KAVREL_FILE_ERROR);
    BerReportPaths paths;
    ASSERT_TRUE(kavrel::brdctl::make_ber_report_paths(path("no").c_str(), paths));
    EXPECT_EQ(kavrel::brdctl::create_empty_ber_reports(paths), KAVREL_FILE_ERROR);
    EXPECT_EQ(kavrel::brdctl::write_ber_reports(paths, sample_eye(), 3), KAVREL_FILE_ERROR);
}

TEST_F(EyeReports, ReportThatCannotBeWrittenIsAnError) {
    EXPECT_EQ(kavrel::brdctl::write_plot_report("/dev/full", sample_eye(), 3, 5), KAVREL_FILE_ERROR);
}

TEST(BerReportPaths, FolderOfAtMost185Characters) {
    BerReportPaths paths;
    const std::string longest(185, 'f');
    ASSERT_TRUE(kavrel::brdctl::make_ber_report_paths(longest.c_str(), paths));
    EXPECT_EQ(std::string(paths.data), longest + "/berdata.txt");
    EXPECT_EQ(std::string(paths.plot), longest + "/EyeQ Plot.txt");
    EXPECT_FALSE(kavrel::brdctl::make_ber_report_paths(std::string(186, 'f').c_str(), paths));
}

}  // namespace
