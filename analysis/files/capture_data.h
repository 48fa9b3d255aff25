// A capture held in memory: metadata and planar samples in one malloc'd
// block that a C caller can own and release.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "kavrel/analysis.h"

namespace kavrel::analysis {

struct CaptureDeleter {
    void operator()(kavrel_capture* capture) const;
};
using CapturePtr = std::unique_ptr<kavrel_capture, CaptureDeleter>;

// Room for channels x samples of `type`, planar, meta set to defaults.
CapturePtr allocate_capture(kavrel_sample_type type, int32_t channels, int64_t samples);
void* capture_data(kavrel_capture& capture);

// Copies `text` into a fixed metadata field, cut to fit.
void set_text(char (&field)[KAVREL_META_TEXT], std::string_view text);

// How stored samples are laid out in bytes.
enum class Stored { I8, U8, I16, U16, I32, F32, F64 };
struct StoredType {
    Stored kind;
    size_t size;
    bool big_endian;
};
kavrel_sample_type memory_type(Stored kind);

// Decodes `bytes` (channels x samples of `stored`, element (c, i) at
// i * channels + c when interleaved, else c * samples + i) into `out`.
// Float values that are NaN or infinite fail with BAD_FILE.
void decode_samples(std::span<const uint8_t> bytes, const StoredType& stored, bool interleaved,
                    kavrel_capture& out);

// The caller's block as little-endian bytes, channels interleaved sample by
// sample (SigMF) or one channel (raw), handed over in chunks.
// Doubles fail: binary files hold int16 or int32.
void encode_interleaved(const kavrel_samples& in, const std::function<void(const void*, size_t)>& sink);
void encode_channel(const kavrel_samples& in, int32_t channel, const std::function<void(const void*, size_t)>& sink);

}  // namespace kavrel::analysis
