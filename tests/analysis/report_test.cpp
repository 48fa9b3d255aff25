// The metrics' JSON object carries exactly the documented keys.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

#include "analysis/signals.h"
#include "kavrel/analysis.h"

namespace {

using namespace kavrel::test;

// Turns analysis results into JSON and plain text and checks the structure of what comes out.
// tone_result() makes a real result by analysing two sines, the library writes it into a string it
// allocates, and parsed() reads that string. The caller owns such strings and returns them with
// kavrel_analysis_free, which this deleter does.
struct TextFree {
    void operator()(char* p) const { kavrel_analysis_free(p); }
};

// Takes ownership of text, so the caller must not free or read it again. The string is released
// even when parse throws on malformed JSON.
nlohmann::json parsed(char* text) {
    std::unique_ptr<char, TextFree> owned(text);
    return nlohmann::json::parse(owned.get());
}

// The argument decides whether the result has intermodulation data: amplitude 1 is 80 dB below the
// first tone and gives none, while 9000 is only 0.9 dB below and counts as a second tone.
kavrel_analysis_result tone_result(double second_tone_amplitude) {
    const auto x = quantise(sum_of({{1001, 10000}, {1303, second_tone_amplitude}}, 8192), 16);
    const kavrel_samples in = block(x);
    const auto o = options(16, 2e6);
    kavrel_analysis_result r{};
    EXPECT_EQ(kavrel_analyze(&in, 0, &o, &r), KAVREL_ANALYSIS_OK) << kavrel_analysis_last_error();
    return r;
}

std::set<std::string> keys(const nlohmann::json& j) {
    std::set<std::string> out;
    for (const auto& [key, value] : j.items()) out.insert(key);
    return out;
}

TEST(Report, JsonKeys) {
    const auto r = tone_result(1);
    char* text = nullptr;
    ASSERT_EQ(kavrel_analysis_result_json(&r, &text), KAVREL_ANALYSIS_OK);
    const auto j = parsed(text);
    const std::set<std::string> expected{"channel",   "samples",   "rate_hz",      "bits",      "window",
                                         "fundamental_hz", "fundamental_dbfs", "snr_db", "sinad_db",  "thd_dbc",
                                         "sfdr_dbc",  "enob_bits", "nsd_dbfs_hz",  "harmonics", "worst_spur"};
    EXPECT_EQ(keys(j), expected);
    EXPECT_EQ(j["window"], "blackman-harris");
    EXPECT_EQ(j["samples"], 8192);
    EXPECT_DOUBLE_EQ(j["snr_db"].get<double>(), r.snr_db);
    ASSERT_EQ(j["harmonics"].size(), 5u);
    EXPECT_EQ(keys(j["harmonics"][0]), (std::set<std::string>{"order", "hz", "dbc"}));
    EXPECT_EQ(j["harmonics"][0]["order"], 2);
    EXPECT_EQ(keys(j["worst_spur"]), (std::set<std::string>{"hz", "dbc"}));
}

TEST(Report, ChannelsDocumentAndImd) {
    const kavrel_analysis_result results[] = {tone_result(1), tone_result(9000)};
    char* text = nullptr;
    ASSERT_EQ(kavrel_analysis_results_json(results, 2, &text), KAVREL_ANALYSIS_OK);
    const auto j = parsed(text);
    ASSERT_EQ(j["channels"].size(), 2u);
    EXPECT_FALSE(j["channels"][0].contains("imd"));
    // Must stay an ASSERT: j is const, and nlohmann's const operator[] has undefined behaviour for
    // a missing key.
    ASSERT_TRUE(j["channels"][1].contains("imd"));
    EXPECT_EQ(keys(j["channels"][1]["imd"]),
              (std::set<std::string>{"second_tone_hz", "second_tone_dbfs", "imd2_dbc", "imd3_dbc", "products"}));

    // The pointer can be reused without a leak because parsed() has already freed the earlier
    // string.
    ASSERT_EQ(kavrel_analysis_result_text(&results[0], &text), KAVREL_ANALYSIS_OK);
    std::unique_ptr<char, TextFree> lines(text);
    EXPECT_NE(std::string(lines.get()).find("SNR"), std::string::npos);
}

}  // namespace
