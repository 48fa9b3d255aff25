// SigMF 1.2: a JSON metadata file (global, captures, annotations) beside a
// data file of channels interleaved sample by sample.
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "analysis/error.h"
#include "analysis/files/atomic_file.h"
#include "analysis/files/formats.h"

namespace kavrel::analysis {

namespace {

using json = nlohmann::ordered_json;

// The name must match in full, byte order included: "ri16_le" is known, "ri16" is not. Complex
// types are caught first to get a message of their own.
StoredType sigmf_type(const std::string& datatype, const std::string& name) {
    if (!datatype.empty() && datatype[0] == 'c')
        fail(KAVREL_ANALYSIS_BAD_FILE, name + ": complex samples (" + datatype +
                                           ") are not converter samples; only real types (r...) are read");
    static const std::pair<const char*, StoredType> types[] = {
        {"ri8", {Stored::I8, 1, false}},         {"ru8", {Stored::U8, 1, false}},
        {"ri16_le", {Stored::I16, 2, false}},    {"ri16_be", {Stored::I16, 2, true}},
        {"ru16_le", {Stored::U16, 2, false}},    {"ru16_be", {Stored::U16, 2, true}},
        {"ri32_le", {Stored::I32, 4, false}},    {"ri32_be", {Stored::I32, 4, true}},
        {"rf32_le", {Stored::F32, 4, false}},    {"rf32_be", {Stored::F32, 4, true}},
        {"rf64_le", {Stored::F64, 8, false}},    {"rf64_be", {Stored::F64, 8, true}}};
    for (const auto& [text, type] : types)
        if (datatype == text) return type;
    fail(KAVREL_ANALYSIS_BAD_FILE, name + ": unknown core:datatype \"" + datatype + "\"");
}

// Whole seconds in UTC. The text takes 20 characters, so the buffer has room to spare.
std::string utc_now() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace

// Checks the metadata against the data's size before allocating, since the sample count comes from
// that size and not from the metadata. Fields that are absent fall back to defaults, apart from
// core:datatype, which is required.
CapturePtr decode_sigmf(std::string_view meta_text, std::span<const uint8_t> data, const std::string& name) {
    json meta;
    try {
        meta = json::parse(meta_text);
    } catch (const json::exception& error) {
        fail(KAVREL_ANALYSIS_BAD_FILE, name + ": the metadata is not JSON (" + error.what() + ")");
    }
    auto bad = [&](const std::string& why) { fail(KAVREL_ANALYSIS_BAD_FILE, name + ": " + why); };
    // The order matters: `contains` must hold before `meta["global"]`, because operator[] on a
    // non-const object would insert the missing key.
    if (!meta.is_object() || !meta.contains("global") || !meta["global"].is_object())
        bad("the metadata has no \"global\" object");
    // On a const object operator[] needs an existing key, so the helpers below test `contains`
    // first.
    const json& global = meta["global"];
    auto text = [&](const char* key) -> std::string {
        if (!global.contains(key)) return {};
        if (!global[key].is_string()) bad(std::string(key) + " is not a text");
        return global[key].get<std::string>();
    };
    auto number = [&](const char* key, double otherwise) -> double {
        if (!global.contains(key)) return otherwise;
        if (!global[key].is_number()) bad(std::string(key) + " is not a number");
        return global[key].get<double>();
    };
    // A null counts as absent, which is how write_sigmf stores an unknown firmware version or
    // type. A number written as 2.0 is refused, since JSON parsing makes it a float.
    auto integer = [&](const char* key, int64_t otherwise, int64_t lowest, int64_t highest) -> int64_t {
        if (!global.contains(key) || global[key].is_null()) return otherwise;
        if (!global[key].is_number_integer()) bad(std::string(key) + " is not a whole number");
        const int64_t v = global[key].get<int64_t>();
        if (v < lowest || v > highest) bad(std::string(key) + " " + std::to_string(v) + " is out of range");
        return v;
    };
    if (!global.contains("core:datatype")) bad("the metadata has no core:datatype");
    const std::string datatype = text("core:datatype");
    const StoredType stored = sigmf_type(datatype, name);
    const double rate = number("core:sample_rate", 0);
    // Negating the comparison refuses NaN along with negative rates. Zero, the default, stands for
    // a rate that was not given.
    if (!(rate >= 0) || rate > 1e15) bad("core:sample_rate is out of range");
    // The lower limit of 1 keeps `frame` from being zero in the remainder and division below.
    const int64_t channels = integer("core:num_channels", 1, 1, 65536);

    // One sample of every channel: two channels of ri16_le make 4 bytes, so 4002 bytes of data
    // leave 2 over and are refused.
    const size_t frame = stored.size * static_cast<size_t>(channels);
    if (data.size() % frame != 0)
        bad("truncated data: " + std::to_string(data.size()) + " bytes is not a whole number of " +
            std::to_string(channels) + "-channel " + datatype + " samples");
    const int64_t samples = static_cast<int64_t>(data.size() / frame);
    // Our own writer records the length; others' annotations must fit too.
    const int64_t said = integer("kavrel:samples", -1, 0, INT64_MAX);
    if (said >= 0 && said != samples)
        bad("the metadata says " + std::to_string(said) + " samples per channel, the data file holds " +
            std::to_string(samples));
    if (meta.contains("annotations") && meta["annotations"].is_array())
        for (const json& a : meta["annotations"]) {
            // An annotation without a usable start is skipped, not refused, as it makes no claim
            // that could be checked.
            if (!a.is_object() || !a.contains("core:sample_start") || !a["core:sample_start"].is_number_unsigned())
                continue;
            const uint64_t start = a["core:sample_start"].get<uint64_t>();
            const uint64_t count = a.contains("core:sample_count") && a["core:sample_count"].is_number_unsigned()
                                       ? a["core:sample_count"].get<uint64_t>()
                                       : 0;
            // Subtracting keeps huge values from wrapping as `start + count` could, and the first
            // test keeps the difference from going below zero. With 1000 samples, 900 + 100 passes
            // and 900 + 101 fails.
            if (start > static_cast<uint64_t>(samples) || count > static_cast<uint64_t>(samples) - start)
                bad("an annotation reaches sample " + std::to_string(start) + " + " + std::to_string(count) +
                    ", past the " + std::to_string(samples) + " samples of the data file");
        }

    CapturePtr capture = allocate_capture(memory_type(stored.kind), static_cast<int32_t>(channels), samples);
    kavrel_capture_meta& m = capture->meta;
    m.rate_hz = rate;
    m.bits = static_cast<int32_t>(integer("kavrel:bits", 0, 0, 32));
    const std::string code = text("kavrel:code");
    // An absent or empty code leaves `m.code` as allocate_capture set it.
    if (!code.empty() && kavrel_code_from_name(code.c_str(), &m.code) != KAVREL_ANALYSIS_OK)
        bad("kavrel:code \"" + code + "\" is neither offset nor twos");
    m.firmware_version = integer("kavrel:firmware_version", -1, INT64_MIN, INT64_MAX);
    m.firmware_type = integer("kavrel:firmware_type", -1, INT64_MIN, INT64_MAX);
    set_text(m.serial, text("kavrel:serial"));
    set_text(m.datatype, datatype);
    set_text(m.hw, text("core:hw"));
    set_text(m.recorder, text("core:recorder"));
    // Only the first capture segment's time is kept. A missing or oddly shaped one is passed over
    // without an error.
    if (meta.contains("captures") && meta["captures"].is_array() && !meta["captures"].empty() &&
        meta["captures"][0].is_object() && meta["captures"][0].contains("core:datetime") &&
        meta["captures"][0]["core:datetime"].is_string())
        set_text(m.datetime, meta["captures"][0]["core:datetime"].get<std::string>());
    // `true` marks the data as interleaved, the layout write_sigmf produces through
    // encode_interleaved.
    decode_samples(data, stored, true, *capture);
    return capture;
}

void write_sigmf(const std::string& meta_path, const std::string& data_path, const kavrel_samples& in,
                 const kavrel_capture_meta& meta) {
    const bool wide = in.type == KAVREL_SAMPLE_I32;
    // The ordered JSON type keeps keys in the order they are set, so this order is the one in the
    // file.
    json global;
    global["core:datatype"] = wide ? "ri32_le" : "ri16_le";
    global["core:sample_rate"] = meta.rate_hz;
    global["core:version"] = "1.2.0";
    global["core:num_channels"] = in.channels;
    const std::string serial = meta.serial;
    global["core:hw"] = serial.empty() ? std::string("KAVREL72") : "KAVREL72 " + serial;
    global["core:recorder"] = std::string("kavrel ") + kavrel_analysis_version();
    // The extra braces matter: the innermost pairs form one object, and json::array makes it the
    // single element of a list.
    global["core:extensions"] = json::array({{{"name", "kavrel"}, {"version", kavrel_analysis_version()},
                                              {"optional", true}}});
    global["kavrel:serial"] = serial;
    global["kavrel:bits"] = meta.bits;
    global["kavrel:code"] = kavrel_code_name(meta.code);
    // Negative means unknown and becomes null, which decode_sigmf turns back into -1.
    global["kavrel:firmware_version"] = meta.firmware_version >= 0 ? json(meta.firmware_version) : json(nullptr);
    global["kavrel:firmware_type"] = meta.firmware_type >= 0 ? json(meta.firmware_type) : json(nullptr);
    // Lets decode_sigmf notice a data file cut at a frame boundary, which the remainder check
    // alone would let through.
    global["kavrel:samples"] = in.samples;
    json document;
    document["global"] = std::move(global);
    const std::string datetime = meta.datetime[0] ? std::string(meta.datetime) : utc_now();
    document["captures"] = json::array({{{"core:sample_start", 0}, {"core:datetime", datetime}}});
    document["annotations"] = json::array();
    // dump throws on text that is not valid UTF-8, such as a damaged serial, so it runs before
    // either file is created.
    const std::string text = document.dump(2) + "\n";

    // The data goes into place first: a metadata file names a complete pair.
    AtomicFile data(data_path);
    encode_interleaved(in, [&](const void* p, size_t n) { data.write(p, n); });
    // Both files are written in full before the first rename, so a throw while writing leaves
    // neither renamed.
    AtomicFile meta_file(meta_path);
    meta_file.write(text.data(), text.size());
    meta_file.close();
    data.rename();
    meta_file.rename();
}

}  // namespace kavrel::analysis
