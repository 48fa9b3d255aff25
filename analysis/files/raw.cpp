// Raw captures: one file per channel of little-endian int16 or int32, no header.
#include "analysis/error.h"
#include "analysis/files/atomic_file.h"
#include "analysis/files/formats.h"

namespace kavrel::analysis {

// Every format other than KAVREL_FORMAT_RAW_I32 is read as int16. With no header, the sample count
// comes from the size alone: 4000 bytes are 2000 int16 or 1000 int32 samples.
CapturePtr decode_raw(std::span<const uint8_t> bytes, kavrel_file_format format, const std::string& name) {
    const bool wide = format == KAVREL_FORMAT_RAW_I32;
    const StoredType stored{wide ? Stored::I32 : Stored::I16, wide ? 4u : 2u, false};
    // An empty input passes, as zero samples.
    if (bytes.size() % stored.size != 0)
        fail(KAVREL_ANALYSIS_BAD_FILE, name + ": truncated: " + std::to_string(bytes.size()) +
                                           " bytes is not a whole number of " + (wide ? "int32" : "int16") +
                                           " samples");
    CapturePtr capture =
        allocate_capture(memory_type(stored.kind), 1, static_cast<int64_t>(bytes.size() / stored.size));
    set_text(capture->meta.datatype, wide ? "i32" : "i16");
    decode_samples(bytes, stored, false, *capture);
    return capture;
}

// Writes just `channel`, so a capture with several channels takes one call and one path for each.
void write_raw(const std::string& path, const kavrel_samples& in, int32_t channel) {
    AtomicFile file(path);
    encode_channel(in, channel, [&](const void* p, size_t n) { file.write(p, n); });
    file.rename();
}

}  // namespace kavrel::analysis
