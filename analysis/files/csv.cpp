// CSV captures: a header line ch0,ch1,... and one row per sample.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/error.h"
#include "analysis/files/atomic_file.h"
#include "analysis/files/formats.h"
#include "analysis/samples.h"

namespace kavrel::analysis {

namespace {

// The fields are views into `line`, so the caller's text must outlive them. Blanks are trimmed at
// both ends and '\r' at the back, which lets CRLF files through. At least one field comes back: an
// empty line gives one empty field, and "1,2," gives three with the last one empty.
std::vector<std::string_view> split(std::string_view line) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        const size_t comma = line.find(',', start);
        std::string_view field = line.substr(start, comma == std::string_view::npos ? comma : comma - start);
        while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
        while (!field.empty() && (field.back() == ' ' || field.back() == '\t' || field.back() == '\r'))
            field.remove_suffix(1);
        out.push_back(field);
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

}  // namespace

// Works in two steps because the sample type depends on all the values: rows are parsed into
// doubles first, then stored in the narrowest type that holds them. A file with just a header has
// zero samples and comes out as int16.
CapturePtr decode_csv(std::string_view text, const std::string& name) {
    auto bad = [&](size_t line, const std::string& why) {
        fail(KAVREL_ANALYSIS_BAD_FILE, name + ":" + std::to_string(line) + ": " + why);
    };
    std::vector<std::string_view> lines;
    // A final newline adds no empty line, since `start` then equals the text's size. Blank lines
    // at the end are dropped below, but one between rows stays and fails as a bad row.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    while (!lines.empty() && split(lines.back()).size() == 1 && split(lines.back())[0].empty()) lines.pop_back();
    if (lines.empty()) fail(KAVREL_ANALYSIS_BAD_FILE, name + ": empty CSV file");
    const auto header = split(lines[0]);
    for (size_t c = 0; c < header.size(); ++c)
        if (header[c] != "ch" + std::to_string(c)) bad(1, "the header must be ch0,ch1,... (column " +
                                                              std::to_string(c) + " is \"" + std::string(header[c]) +
                                                              "\")");
    if (header.size() > 65536) bad(1, "too many columns");
    const size_t channels = header.size();
    const size_t samples = lines.size() - 1;

    // Laid out channel after channel: with 2 channels of 3 samples, row 1 of ch1 lands at index 1
    // * 3 + 1 = 4.
    std::vector<double> values(channels * samples);
    bool integers = true;
    double low = 0, high = 0;
    for (size_t row = 0; row < samples; ++row) {
        const auto fields = split(lines[row + 1]);
        if (fields.size() != channels)
            bad(row + 2, std::to_string(fields.size()) + " values where the header has " + std::to_string(channels));
        for (size_t c = 0; c < channels; ++c) {
            double v = 0;
            const auto [end, error] = std::from_chars(fields[c].data(), fields[c].data() + fields[c].size(), v);
            // from_chars stops at the first character it cannot use, so "12x" parses as 12 and is
            // caught because `end` falls short. It also accepts "inf" and "nan", hence the finite
            // check after this.
            if (error != std::errc() || end != fields[c].data() + fields[c].size() || fields[c].empty())
                bad(row + 2, "\"" + std::string(fields[c]) + "\" is not a number");
            if (!std::isfinite(v)) bad(row + 2, "a value is NaN or infinite");
            integers = integers && v == std::floor(v);
            low = std::min(low, v);
            high = std::max(high, v);
            values[c * samples + row] = v;
        }
    }
    // Values 0 and 40000 give int32, 3000000000 gives double, and a single 0.5 turns the whole
    // capture into double.
    kavrel_sample_type type = KAVREL_SAMPLE_F64;
    if (integers && low >= -32768 && high <= 32767)
        type = KAVREL_SAMPLE_I16;
    else if (integers && low >= -2147483648.0 && high <= 2147483647.0)
        type = KAVREL_SAMPLE_I32;
    CapturePtr capture = allocate_capture(type, static_cast<int32_t>(channels), static_cast<int64_t>(samples));
    set_text(capture->meta.datatype, "csv");
    void* data = capture_data(*capture);
    for (size_t i = 0; i < values.size(); ++i) {
        if (type == KAVREL_SAMPLE_I16) static_cast<int16_t*>(data)[i] = static_cast<int16_t>(values[i]);
        if (type == KAVREL_SAMPLE_I32) static_cast<int32_t*>(data)[i] = static_cast<int32_t>(values[i]);
        if (type == KAVREL_SAMPLE_F64) static_cast<double*>(data)[i] = values[i];
    }
    return capture;
}

void write_csv(const std::string& path, const kavrel_samples& in) {
    for (int32_t c = 0; c < in.channels; ++c) check_finite(in, c);
    std::vector<std::vector<double>> columns;
    for (int32_t c = 0; c < in.channels; ++c) columns.push_back(channel_values(in, c));
    std::string out;
    for (int32_t c = 0; c < in.channels; ++c) out += (c ? ",ch" : "ch") + std::to_string(c);
    out += '\n';
    // Created after the checks and conversions, so a throw from those comes before the file is
    // touched.
    AtomicFile file(path);
    // The shortest form of a double takes at most 24 characters, so to_chars has room and `error`
    // needs no test.
    char number[32];
    for (size_t i = 0; i < static_cast<size_t>(in.samples); ++i) {
        for (size_t c = 0; c < columns.size(); ++c) {
            if (c) out += ',';
            // Shortest text that reads back to the same double.
            const auto [end, error] = std::to_chars(number, number + sizeof number, columns[c][i]);
            out.append(number, end);
        }
        out += '\n';
        // Text is handed over in pieces of about 1 MiB, which bounds `out` however long the
        // capture is.
        if (out.size() > (1 << 20)) {
            file.write(out.data(), out.size());
            out.clear();
        }
    }
    file.write(out.data(), out.size());
    file.rename();
}

}  // namespace kavrel::analysis
