/*
 * Turns finished results into output: JSON for a tone analysis or a code histogram, text lines for
 * a tone analysis, and a C string that can leave the C++ side. The converters only read the
 * structs and trust each count to match its array. Keys appear in the order they are assigned,
 * because ordered_json keeps insertion order, so moving a line changes the output. Two-tone values
 * appear in the JSON and the text just when has_imd is set.
 */
#include "analysis/report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "analysis/window.h"

namespace kavrel::analysis {

nlohmann::ordered_json result_json(const kavrel_analysis_result& r) {
    nlohmann::ordered_json j;
    j["channel"] = r.channel;
    j["samples"] = r.samples;
    j["rate_hz"] = r.rate_hz;
    j["bits"] = r.bits;
    j["window"] = std::string(window_name(r.window));
    j["fundamental_hz"] = r.fundamental_hz;
    j["fundamental_dbfs"] = r.fundamental_dbfs;
    j["snr_db"] = r.snr_db;
    j["sinad_db"] = r.sinad_db;
    j["thd_dbc"] = r.thd_dbc;
    j["sfdr_dbc"] = r.sfdr_dbc;
    j["enob_bits"] = r.enob_bits;
    j["nsd_dbfs_hz"] = r.nsd_dbfs_hz;
    // ordered_json keeps its members in a vector, so adding another key to j can invalidate this
    // reference. The loop has to finish before worst_spur is assigned.
    auto& harmonics = j["harmonics"] = nlohmann::ordered_json::array();
    for (int32_t i = 0; i < r.harmonic_count; ++i)
        harmonics.push_back({{"order", r.harmonics[i].order}, {"hz", r.harmonics[i].hz}, {"dbc", r.harmonics[i].dbc}});
    j["worst_spur"] = {{"hz", r.worst_spur_hz}, {"dbc", r.worst_spur_dbc}};
    if (r.has_imd) {
        nlohmann::ordered_json imd;
        imd["second_tone_hz"] = r.second_tone_hz;
        imd["second_tone_dbfs"] = r.second_tone_dbfs;
        imd["imd2_dbc"] = r.imd2_dbc;
        imd["imd3_dbc"] = r.imd3_dbc;
        // The same holds here: the products are filled before anything else is added to imd, and
        // imd moves into j once complete.
        auto& products = imd["products"] = nlohmann::ordered_json::array();
        for (int32_t i = 0; i < r.imd_product_count; ++i) {
            const kavrel_imd_product& p = r.imd_products[i];
            products.push_back({{"order", p.order}, {"m", p.m}, {"k", p.k}, {"hz", p.hz}, {"dbc", p.dbc}});
        }
        j["imd"] = std::move(imd);
    }
    return j;
}

std::string result_text(const kavrel_analysis_result& r) {
    std::string out;
    char line[160];
    // A line longer than 159 characters would lose its end, newline included. Each value must
    // match its conversion, hence the cast of the sample count to long long for %lld.
    auto add = [&](const char* format, auto... values) {
        std::snprintf(line, sizeof line, format, values...);
        out += line;
    };
    add("channel %d: %lld samples at %.9g Hz, %d bits, %s window\n", r.channel, static_cast<long long>(r.samples),
        r.rate_hz, r.bits, std::string(window_name(r.window)).c_str());
    add("  fundamental  %.9g Hz at %.2f dBFS\n", r.fundamental_hz, r.fundamental_dbfs);
    add("  SNR    %8.2f dB\n", r.snr_db);
    add("  SINAD  %8.2f dB\n", r.sinad_db);
    add("  THD    %8.2f dBc\n", r.thd_dbc);
    add("  SFDR   %8.2f dBc (worst spur %.9g Hz)\n", r.sfdr_dbc, r.worst_spur_hz);
    add("  ENOB   %8.2f bits\n", r.enob_bits);
    add("  NSD    %8.2f dBFS/Hz\n", r.nsd_dbfs_hz);
    // The order is padded to two places, so the columns of HD2 and HD10 line up.
    for (int32_t i = 0; i < r.harmonic_count; ++i)
        add("  HD%-2d   %8.2f dBc at %.9g Hz\n", r.harmonics[i].order, r.harmonics[i].dbc, r.harmonics[i].hz);
    if (r.has_imd) {
        add("  second tone  %.9g Hz at %.2f dBFS\n", r.second_tone_hz, r.second_tone_dbfs);
        add("  IMD2   %8.2f dBc\n", r.imd2_dbc);
        add("  IMD3   %8.2f dBc\n", r.imd3_dbc);
    }
    return out;
}

nlohmann::ordered_json histogram_json(const kavrel_histogram_result& h) {
    const size_t codes = static_cast<size_t>(h.code_count);
    nlohmann::ordered_json j;
    j["bits"] = h.bits;
    j["first_code"] = h.first_code;
    j["code_count"] = h.code_count;
    // Pointer and count form the range, so no missing codes give an empty array rather than a
    // missing key.
    j["missing_codes"] = std::vector<int64_t>(h.missing_codes, h.missing_codes + h.missing_count);
    j["dnl_min"] = h.dnl_min;
    j["dnl_max"] = h.dnl_max;
    j["inl_min"] = h.inl_min;
    j["inl_max"] = h.inl_max;
    j["dnl"] = std::vector<double>(h.dnl, h.dnl + codes);
    j["inl"] = std::vector<double>(h.inl, h.inl + codes);
    return j;
}

// Uses malloc because the release happens through a C function, not delete. The extra byte carries
// the terminating null, and an empty text still gives a valid one-byte string.
char* c_text(const std::string& text) {
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (!out) throw std::bad_alloc();
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

}  // namespace kavrel::analysis
