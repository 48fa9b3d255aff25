/*
 * Picks the file format, derives file names and sends captures to the matching decoder or writer.
 * A read settles the format first, from the request or the path, then loads whole files and
 * decodes them from memory. A write checks samples, format and type before a file is named, and
 * takes the counts in the metadata from the samples. file_name and file_count tell a caller which
 * files a capture has.
 */
#include "analysis/files/capture_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "analysis/error.h"
#include "analysis/files/formats.h"
#include "analysis/samples.h"

namespace kavrel::analysis {

namespace {

// The length test comes first: without it a short text would make the subtraction wrap.
bool ends_with(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The base of a name: the format's own suffix dropped.
std::string base_of(std::string path, kavrel_file_format format) {
    std::vector<std::string_view> suffixes;
    switch (format) {
    case KAVREL_FORMAT_SIGMF: suffixes = {".sigmf-meta", ".sigmf-data", ".sigmf"}; break;
    case KAVREL_FORMAT_NPY: suffixes = {".npy"}; break;
    case KAVREL_FORMAT_CSV: suffixes = {".csv"}; break;
    default: suffixes = {".bin"}; break;
    }
    // One suffix at most is dropped: run.sigmf-data becomes run, so either name of the pair leads
    // to both files.
    for (std::string_view s : suffixes)
        if (ends_with(path, s)) return path.substr(0, path.size() - s.size());
    return path;
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(KAVREL_ANALYSIS_FILE_ERROR, "cannot open " + path + ": " + std::strerror(errno));
    in.seekg(0, std::ios::end);
    // tellg gives -1 if the seek failed. An empty file has size 0 and comes back as an empty
    // vector.
    const std::streamoff size = in.tellg();
    if (size < 0) fail(KAVREL_ANALYSIS_FILE_ERROR, "cannot read " + path);
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A file that ends before the expected size sets the stream's fail state, so a partial read is
    // never returned.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        fail(KAVREL_ANALYSIS_FILE_ERROR, "cannot read " + path);
    return bytes;
}

}  // namespace

bool format_from_name(std::string_view name, kavrel_file_format& format) {
    static const std::pair<std::string_view, kavrel_file_format> names[] = {
        {"sigmf", KAVREL_FORMAT_SIGMF},   {"npy", KAVREL_FORMAT_NPY},       {"raw", KAVREL_FORMAT_RAW_I16},
        {"i16", KAVREL_FORMAT_RAW_I16}, {"i32", KAVREL_FORMAT_RAW_I32}, {"csv", KAVREL_FORMAT_CSV}};
    for (const auto& [text, value] : names)
        if (name == text) {
            format = value;
            return true;
        }
    return false;
}

kavrel_file_format format_of_path(const std::string& path, kavrel_file_format format) {
    require(format >= KAVREL_FORMAT_AUTO && format <= KAVREL_FORMAT_CSV,
            "unknown file format " + std::to_string(static_cast<int>(format)));
    // A requested format wins over the suffix, so int32 data in a .bin file must be asked for; by
    // name alone it is read as int16.
    if (format != KAVREL_FORMAT_AUTO) return format;
    if (ends_with(path, ".sigmf-meta") || ends_with(path, ".sigmf-data") || ends_with(path, ".sigmf"))
        return KAVREL_FORMAT_SIGMF;
    if (ends_with(path, ".npy")) return KAVREL_FORMAT_NPY;
    if (ends_with(path, ".csv")) return KAVREL_FORMAT_CSV;
    if (ends_with(path, ".bin") || ends_with(path, ".raw")) return KAVREL_FORMAT_RAW_I16;
    // Asked last, for a bare base name: run is SigMF if run.sigmf-meta exists.
    if (exists(path + ".sigmf-meta")) return KAVREL_FORMAT_SIGMF;
    fail(KAVREL_ANALYSIS_BAD_ARGUMENT, "cannot tell the format of " + path +
                                           " from its name (.sigmf-meta, .sigmf-data, .npy, .csv, .bin)");
}

int32_t file_count(kavrel_file_format format, int32_t channels) {
    switch (format) {
    case KAVREL_FORMAT_SIGMF: return 2;
    case KAVREL_FORMAT_RAW_I16:
    case KAVREL_FORMAT_RAW_I32: return channels;
    case KAVREL_FORMAT_NPY:
    case KAVREL_FORMAT_CSV: return 1;
    case KAVREL_FORMAT_AUTO: break;
    }
    // Reached for AUTO and unknown values, which name no files.
    return 0;
}

std::string file_name(const std::string& base_path, kavrel_file_format format, int32_t index) {
    require(format >= KAVREL_FORMAT_SIGMF && format <= KAVREL_FORMAT_CSV, "a file name needs a format");
    // SigMF has indices 0 and 1, npy and csv only 0. Raw has a file per channel, and as the
    // channel count is not known here, an index of 0 or more passes.
    require(index >= 0 && (index < 2 || format == KAVREL_FORMAT_RAW_I16 || format == KAVREL_FORMAT_RAW_I32) &&
                (index < 1 || format != KAVREL_FORMAT_NPY) && (index < 1 || format != KAVREL_FORMAT_CSV),
            "file index " + std::to_string(index) + " is not one of this format's files");
    // Dropping the suffix first avoids doubling it: x.npy stays x.npy, and x.bin with index 2
    // becomes x_ch2.bin.
    const std::string base = base_of(base_path, format);
    switch (format) {
    case KAVREL_FORMAT_SIGMF: return base + (index == 0 ? ".sigmf-meta" : ".sigmf-data");
    case KAVREL_FORMAT_NPY: return base + ".npy";
    case KAVREL_FORMAT_CSV: return base + ".csv";
    default: return base + "_ch" + std::to_string(index) + ".bin";
    }
}

CapturePtr read_capture(const std::string& path, kavrel_file_format requested) {
    const kavrel_file_format format = format_of_path(path, requested);
    switch (format) {
    case KAVREL_FORMAT_SIGMF: {
        // Only SigMF derives its names; the other formats open the path as given, so a raw read
        // loads a single file such as x_ch0.bin.
        const std::string meta_path = file_name(path, format, 0);
        const std::vector<uint8_t> meta = read_bytes(meta_path);
        const std::vector<uint8_t> data = read_bytes(file_name(path, format, 1));
        return decode_sigmf({reinterpret_cast<const char*>(meta.data()), meta.size()}, data, meta_path);
    }
    case KAVREL_FORMAT_NPY: return decode_npy(read_bytes(path), path);
    case KAVREL_FORMAT_CSV: {
        const std::vector<uint8_t> text = read_bytes(path);
        return decode_csv({reinterpret_cast<const char*>(text.data()), text.size()}, path);
    }
    default: return decode_raw(read_bytes(path), format, path);
    }
}

void write_capture(const std::string& base, kavrel_file_format format, const kavrel_samples& in,
                   const kavrel_capture_meta& given) {
    require(format != KAVREL_FORMAT_AUTO, "a write needs a format");
    require(format >= KAVREL_FORMAT_SIGMF && format <= KAVREL_FORMAT_CSV, "unknown file format");
    check_samples(&in, 0);
    require(!base.empty(), "no file name given");
    require(format == KAVREL_FORMAT_CSV || in.type != KAVREL_SAMPLE_F64,
            "binary capture files hold int16 or int32 samples, not doubles");
    kavrel_capture_meta meta = given;
    // The samples decide the counts, whatever the caller's metadata says.
    meta.channels = in.channels;
    meta.samples = in.samples;
    // Zero bits means not given: int16 samples get 16, int32 and double samples 32.
    if (meta.bits == 0) meta.bits = in.type == KAVREL_SAMPLE_I16 ? 16 : 32;
    switch (format) {
    case KAVREL_FORMAT_SIGMF:
        require(std::isfinite(meta.rate_hz) && meta.rate_hz > 0, "a SigMF file needs a positive sample rate");
        return write_sigmf(file_name(base, format, 0), file_name(base, format, 1), in, meta);
    case KAVREL_FORMAT_NPY: return write_npy(file_name(base, format, 0), in);
    case KAVREL_FORMAT_CSV: return write_csv(file_name(base, format, 0), in);
    default:
        // Samples are not converted, so their width has to equal the file's; both tests run before
        // the loop, so a mismatch leaves no channel file behind.
        require(format == KAVREL_FORMAT_RAW_I32 || in.type == KAVREL_SAMPLE_I16,
                "raw int16 files need int16 samples (use the i32 format)");
        require(format == KAVREL_FORMAT_RAW_I16 || in.type == KAVREL_SAMPLE_I32,
                "raw int32 files need int32 samples");
        for (int32_t c = 0; c < in.channels; ++c) write_raw(file_name(base, format, c), in, c);
    }
}

}  // namespace kavrel::analysis
