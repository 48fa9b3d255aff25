/*
 * Converts samples between file bytes and memory. For reading, memory_type picks a type wide
 * enough for the stored one, allocate_capture makes the block and decode_samples fills its planar
 * data. Writing goes through encode_interleaved or encode_channel, which pass little-endian bytes
 * to a sink. The struct and its samples share one allocation, so a single free releases both.
 */
#include "analysis/files/capture_data.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/error.h"
#include "analysis/samples.h"

namespace kavrel::analysis {

void CaptureDeleter::operator()(kavrel_capture* capture) const { std::free(capture); }

namespace {

// The samples follow the struct in the same block, aligned for any type.
constexpr size_t kDataOffset = (sizeof(kavrel_capture) + 15) / 16 * 16;

// Builds the value from single bytes, so neither the host's byte order nor the alignment of p
// matters. Bytes 01 02 give 0x0201 as little-endian and 0x0102 as big-endian.
template <class T>
T load(const uint8_t* p, bool big_endian) {
    using Bits = std::conditional_t<sizeof(T) == 1, uint8_t,
                                    std::conditional_t<sizeof(T) == 2, uint16_t,
                                                       std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
    Bits bits = 0;
    for (size_t b = 0; b < sizeof(T); ++b) {
        const size_t shift = big_endian ? (sizeof(T) - 1 - b) * 8 : b * 8;
        // Each byte is widened to Bits before the shift; an 8-byte value needs shifts up to 56,
        // more than an int allows.
        bits = static_cast<Bits>(bits | static_cast<Bits>(static_cast<Bits>(p[b]) << shift));
    }
    return std::bit_cast<T>(bits);
}

// Memory has to match the type the capture was allocated with, as the data pointer is cast to it,
// and the input must hold channels x samples values.
template <class Stored, class Memory>
void decode_as(std::span<const uint8_t> bytes, bool big_endian, bool interleaved, kavrel_capture& out) {
    Memory* data = static_cast<Memory*>(capture_data(out));
    const size_t n = static_cast<size_t>(out.samples.samples);
    const size_t channels = static_cast<size_t>(out.samples.channels);
    for (size_t c = 0; c < channels; ++c)
        for (size_t i = 0; i < n; ++i) {
            // For 2 channels of 3 samples, the first sample of channel 1 is element 1 when
            // interleaved and element 3 when planar.
            const size_t index = interleaved ? i * channels + c : c * n + i;
            const Stored value = load<Stored>(bytes.data() + index * sizeof(Stored), big_endian);
            if constexpr (std::is_floating_point_v<Stored>)
                if (!std::isfinite(value))
                    fail(KAVREL_ANALYSIS_BAD_FILE, std::string("the file holds ") +
                                                       (std::isnan(value) ? "NaN" : "an infinite value") +
                                                       " at sample " + std::to_string(i) + " of channel " +
                                                       std::to_string(c));
            data[c * n + i] = static_cast<Memory>(value);
        }
}

}  // namespace

CapturePtr allocate_capture(kavrel_sample_type type, int32_t channels, int64_t samples) {
    const size_t bytes = sample_size(type) * static_cast<size_t>(channels) * static_cast<size_t>(samples);
    CapturePtr capture(static_cast<kavrel_capture*>(std::calloc(1, kDataOffset + std::max<size_t>(bytes, 1))));
    if (!capture) throw std::bad_alloc();
    // Resets the whole meta, so the counts have to be set after it.
    kavrel_capture_meta_default(&capture->meta);
    capture->meta.channels = channels;
    capture->meta.samples = samples;
    // The data pointer leads into this very block; a plain copy of the struct would still refer to
    // the old one.
    capture->samples = {capture_data(*capture), type, samples, channels, KAVREL_LAYOUT_PLANAR};
    return capture;
}

// The offset is the struct size rounded up to a multiple of 16: 100 bytes would put the samples at
// 112.
void* capture_data(kavrel_capture& capture) { return reinterpret_cast<uint8_t*>(&capture) + kDataOffset; }

void set_text(char (&field)[KAVREL_META_TEXT], std::string_view text) {
    // One byte is kept for the terminator, so longer text is cut to KAVREL_META_TEXT - 1 bytes.
    const size_t n = std::min(text.size(), sizeof field - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

kavrel_sample_type memory_type(Stored kind) {
    switch (kind) {
    case Stored::I8:
    case Stored::U8:
    case Stored::I16: return KAVREL_SAMPLE_I16;
    // uint16 reaches 65535, beyond int16, so it needs the wider type; uint8 ends at 255 and fits
    // int16.
    case Stored::U16:
    case Stored::I32: return KAVREL_SAMPLE_I32;
    case Stored::F32:
    case Stored::F64: return KAVREL_SAMPLE_F64;
    }
    return KAVREL_SAMPLE_F64;
}

void decode_samples(std::span<const uint8_t> bytes, const StoredType& stored, bool interleaved, kavrel_capture& out) {
    const bool big = stored.big_endian;
    const bool i16 = out.samples.type == KAVREL_SAMPLE_I16;
    const bool i32 = out.samples.type == KAVREL_SAMPLE_I32;
    // The capture must come from allocate_capture with memory_type(stored.kind); the int16 and
    // int32 cases compare its type and drop to the failure below on a mismatch.
    switch (stored.kind) {
    case Stored::I8: return decode_as<int8_t, int16_t>(bytes, big, interleaved, out);
    case Stored::U8: return decode_as<uint8_t, int16_t>(bytes, big, interleaved, out);
    case Stored::I16:
        if (i16) return decode_as<int16_t, int16_t>(bytes, big, interleaved, out);
        break;
    case Stored::U16: return decode_as<uint16_t, int32_t>(bytes, big, interleaved, out);
    case Stored::I32:
        if (i32) return decode_as<int32_t, int32_t>(bytes, big, interleaved, out);
        break;
    case Stored::F32: return decode_as<float, double>(bytes, big, interleaved, out);
    case Stored::F64: return decode_as<double, double>(bytes, big, interleaved, out);
    }
    fail(KAVREL_ANALYSIS_INTERNAL, "stored and memory sample types do not match");
}

namespace {

constexpr size_t kChunkFrames = 1 << 16;

template <class T>
void encode_typed(const kavrel_samples& in, int32_t only_channel,
                  const std::function<void(const void*, size_t)>& sink) {
    const T* data = static_cast<const T*>(in.data);
    const size_t n = static_cast<size_t>(in.samples);
    const size_t channels = static_cast<size_t>(in.channels);
    const bool one = only_channel >= 0;
    const size_t out_channels = one ? 1 : channels;
    // Already in the file's order on a little-endian host: hand over as it is.
    if constexpr (std::endian::native == std::endian::little) {
        if (one && in.layout == KAVREL_LAYOUT_PLANAR)
            return sink(data + static_cast<size_t>(only_channel) * n, n * sizeof(T));
        // One channel has the same order in both layouts, so it needs no reordering.
        if (!one && (channels == 1 || in.layout == KAVREL_LAYOUT_INTERLEAVED))
            return sink(data, n * channels * sizeof(T));
    }
    std::vector<uint8_t> chunk(kChunkFrames * out_channels * sizeof(T));
    for (size_t first = 0; first < n; first += kChunkFrames) {
        // The last chunk may be shorter: 100000 samples go out as 65536 and 34464.
        const size_t frames = std::min(kChunkFrames, n - first);
        uint8_t* p = chunk.data();
        for (size_t i = first; i < first + frames; ++i)
            for (size_t oc = 0; oc < out_channels; ++oc) {
                const size_t c = one ? static_cast<size_t>(only_channel) : oc;
                const T v = in.layout == KAVREL_LAYOUT_PLANAR ? data[c * n + i] : data[i * channels + c];
                auto bits = std::bit_cast<std::make_unsigned_t<T>>(v);
                for (size_t b = 0; b < sizeof(T); ++b) *p++ = static_cast<uint8_t>(bits >> (8 * b));
            }
        // The buffer is refilled in the next round, so the sink must be done with the bytes when
        // it returns.
        sink(chunk.data(), frames * out_channels * sizeof(T));
    }
}

void encode(const kavrel_samples& in, int32_t only_channel, const std::function<void(const void*, size_t)>& sink) {
    switch (in.type) {
    case KAVREL_SAMPLE_I16: return encode_typed<int16_t>(in, only_channel, sink);
    case KAVREL_SAMPLE_I32: return encode_typed<int32_t>(in, only_channel, sink);
    case KAVREL_SAMPLE_F64: break;
    }
    fail(KAVREL_ANALYSIS_BAD_ARGUMENT, "binary capture files hold int16 or int32 samples, not doubles");
}

}  // namespace

void encode_interleaved(const kavrel_samples& in, const std::function<void(const void*, size_t)>& sink) {
    encode(in, -1, sink);
}

// The channel must not be negative: encode takes a negative value as a request for all channels.
void encode_channel(const kavrel_samples& in, int32_t channel, const std::function<void(const void*, size_t)>& sink) {
    encode(in, channel, sink);
}

}  // namespace kavrel::analysis
