/*
 * Builds output rows from blocks of 32-bit codes, either as whole bytes picked from the codes or
 * as bit fields joined into a stream. For both layouts prepare checks the board record and must
 * succeed before write is called for each block. Byte rows are checked against the block as a
 * whole, and then take the fastest path that fits: a vector shuffle, a loop with one common step,
 * or a loop with a step per byte. Bit rows keep their pending bits between blocks, as only prepare
 * clears them.
 */
#include "brdctl/dac/pattern_rows.h"

#include <algorithm>
#include <array>
#include <optional>

#if defined(__x86_64__)
#include <immintrin.h>
#define KAVREL_ROW_SHUFFLE 1
#endif

#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

int32_t InterleavedRows::prepare(const BoardRecord& r, std::span<const int32_t> byte_channels) {
    bytes_.clear();
    if (byte_channels.size() > static_cast<size_t>(kPatternSlots)) return KAVREL_BEYOND_LIMITS;
    for (size_t i = 0; i < byte_channels.size(); ++i) {
        // Widened first, so that even the lowest 32-bit value can be negated.
        const int64_t ch = byte_channels[i];
        const uint64_t c = static_cast<uint64_t>(ch < 0 ? -ch : ch);
        if (c > static_cast<uint64_t>(kChannelSlots)) return KAVREL_BEYOND_LIMITS;
        if (c == 0) {
            bytes_.push_back({0, 0, 0, 0});
            continue;
        }
        bytes_.push_back({static_cast<uint32_t>(c), r.dac_formatpattern_channel_count[c - 1],
                          int64_t{r.dac_formatpattern_index[i]} - 1, ch > 0 ? 8u : 0u});
    }
    return KAVREL_OK;
}

// True when every byte of every row reads a line and column of the block,
// so the rows can be built without a check per byte.
bool InterleavedRows::within(const LineBlock& block, uint64_t rows) const {
    if (rows == 0) return true;
    return std::all_of(bytes_.begin(), bytes_.end(), [&](const Byte& b) {
        if (b.column == 0) return true;
        const int64_t last = int64_t{b.stride} * static_cast<int64_t>(rows - 1) + b.first_line;
        return b.first_line >= 0 && last < static_cast<int64_t>(block.lines) && b.column <= block.values_per_line;
    });
}

void InterleavedRows::write(const LineBlock& block, uint64_t rows, PatternOutput& out) {
    if (!within(block, rows)) {
        for (uint64_t row = 0; row < rows; ++row)
            for (const Byte& b : bytes_) {
                const int64_t line = int64_t{b.stride} * static_cast<int64_t>(row) + b.first_line;
                out.put(b.column == 0 ? 0 : static_cast<uint8_t>(block.code(line, b.column) >> b.shift));
            }
        return;
    }
    const size_t a = block.values_per_line;
    sources_.clear();
    // Uniform: every data byte moves on by as many codes from row to row (a
    // byte of a channel without a count by none).
    std::optional<size_t> step;
    bool uniform = true;
    for (const Byte& b : bytes_) {
        if (b.column == 0) {
            // A zero byte reads code 0 and masks it away, which spares the row loops a branch.
            sources_.push_back({0, 0, 0, 0});
            continue;
        }
        const size_t s = size_t{b.stride} * a;
        uniform = uniform && (!step || s == *step);
        step = s;
        sources_.push_back({static_cast<size_t>(b.first_line) * a + b.column - 1, s, b.shift, 0xFF});
    }
    const int32_t* const codes = block.codes;
    if (uniform) {
        const size_t row_step = step.value_or(0);
        // The shuffle reports how many rows it built, possibly none, and this loop goes on from
        // there.
        for (uint64_t row = shuffled_rows(block, rows, row_step, out); row < rows; ++row) {
            const int32_t* const from = codes + row * row_step;
            uint8_t* at = out.append(sources_.size());
            for (const Source& s : sources_)
                *at++ = static_cast<uint8_t>(static_cast<uint32_t>(from[s.index]) >> s.shift & s.mask);
        }
        return;
    }
    for (uint64_t row = 0; row < rows; ++row) {
        uint8_t* at = out.append(sources_.size());
        for (Source& s : sources_) {
            *at++ = static_cast<uint8_t>(static_cast<uint32_t>(codes[s.index]) >> s.shift & s.mask);
            // This uses up the start index, which is why sources_ is built anew for each block.
            s.index += s.step;
        }
    }
}

namespace {

#ifdef KAVREL_ROW_SHUFFLE
constexpr size_t kShuffleBytes = 16;
// At most 4096 * 16 + 16 = 65552 bytes are asked for at once, well within what room() can give.
constexpr uint64_t kShuffleBatchRows = 4096;

// Only this function is compiled for SSSE3, so it may be called only after the processor check in
// shuffled_rows.
__attribute__((target("ssse3"))) void shuffle_rows(const int32_t* codes, size_t row_step, uint64_t rows,
                                                   const std::array<uint8_t, kShuffleBytes>& pick, size_t bytes,
                                                   PatternOutput& out) {
    const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pick.data()));
    for (uint64_t row = 0; row < rows;) {
        const uint64_t batch = std::min(rows - row, kShuffleBatchRows);
        // Each row stores 16 bytes and keeps its own; the last one's excess
        // is room the buffer has.
        uint8_t* at = out.room(batch * bytes + kShuffleBytes);
        const int32_t* from = codes + row * row_step;
        for (uint64_t i = 0; i < batch; ++i, from += row_step, at += bytes)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                             _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), shuffle));
        // Takes only the rows' own bytes; the excess of the last store is overwritten by whatever
        // follows.
        out.advance(batch * bytes);
        row += batch;
    }
}
#endif

}  // namespace

uint64_t InterleavedRows::shuffled_rows(const LineBlock& block, uint64_t rows, size_t row_step,
                                        PatternOutput& out) const {
#ifdef KAVREL_ROW_SHUFFLE
    static const bool has_ssse3 = __builtin_cpu_supports("ssse3");
    if (!has_ssse3 || sources_.size() > kShuffleBytes || rows == 0) return 0;
    std::array<uint8_t, kShuffleBytes> pick;
    pick.fill(0x80);  // a zero byte
    for (size_t i = 0; i < sources_.size(); ++i) {
        const Source& s = sources_[i];
        if (s.mask == 0) continue;
        // Little-endian codes: bits 15..8 are byte 1 of the code.
        const size_t at = s.index * sizeof(int32_t) + s.shift / 8;
        // One load covers the first four codes of a row, so a byte further on leaves the whole
        // block to the plain loop. Index 2 with shift 8 is byte 2 * 4 + 1 = 9 and fits.
        if (at >= kShuffleBytes) return 0;
        pick[i] = static_cast<uint8_t>(at);
    }
    // Rows whose 16 bytes from their first code lie in the block.
    const size_t codes = block.lines * block.values_per_line;
    constexpr size_t kCodesPerLoad = kShuffleBytes / sizeof(int32_t);
    if (codes < kCodesPerLoad) return 0;
    // With 30 codes and a step of 4, (30 - 4) / 4 + 1 = 7 rows fit: the seventh loads codes 24 to
    // 27, while an eighth would read past the end. With step 0 every row loads the same four
    // codes.
    const uint64_t fit = row_step == 0 ? rows : std::min<uint64_t>(rows, (codes - kCodesPerLoad) / row_step + 1);
    shuffle_rows(block.codes, row_step, fit, pick, sources_.size(), out);
    return fit;
#else
    (void)block, (void)rows, (void)row_step, (void)out;
    return 0;
#endif
}

int32_t PackedRows::prepare(const BoardRecord& r) {
    if (const int32_t s = read_bitpack_layout(r, layout_); s != KAVREL_OK) return s;
    // Field positions count within the board's resolution, while codes are aligned to the top of
    // 16 bits. At 14 bits the offset is 2, so a field 13..0 reads bits 15..2.
    offset_ = 16 - static_cast<int64_t>(r.dac_numberofbits);
    for (const PackedField& f : layout_.fields)
        if (f.channel != 0 && (int64_t{f.lsb} + offset_ < 0 || int64_t{f.msb} + offset_ > 31))
            return KAVREL_BEYOND_LIMITS;
    pending_ = 0;
    pending_bits_ = 0;
    return KAVREL_OK;
}

void PackedRows::write(const LineBlock& block, uint64_t rows, PatternOutput& out) {
    const int64_t smax = layout_.max_sample;
    for (uint64_t row = 0; row < rows; ++row)
        for (const PackedField& f : layout_.fields) {
            if (f.channel == 0) {
                // A filler is msb - lsb bits wide, the same width that read_bitpack_layout counts.
                append(0, f.msb - f.lsb, out);
                continue;
            }
            const uint32_t width = f.msb - f.lsb + 1;
            const int64_t line = static_cast<int64_t>(row) * smax + int64_t{f.sample} - 1;
            // Made unsigned before widening, so a negative code does not spread its sign into the
            // upper half.
            const uint64_t code = static_cast<uint32_t>(block.code(line, f.channel));
            append(code >> (f.lsb + offset_) & ((uint64_t{1} << width) - 1), width, out);
        }
}

int32_t read_bitpack_layout(const BoardRecord& r, BitpackLayout& out) {
    // The result is filled in only at the end, so a refused record leaves it empty.
    out = {};
    if (r.dac_bitpack_count < 0 || r.dac_bitpack_count > kBitpackEntries) return KAVREL_BEYOND_LIMITS;
    BitpackLayout layout;
    for (int32_t k = 0; k < r.dac_bitpack_count; ++k) {
        const PackedField f{r.dac_bitpack_channel[k], r.dac_bitpack_sample[k], r.dac_bitpack_msb[k],
                            r.dac_bitpack_lsb[k]};
        // Tested before the unsigned subtraction below, which would otherwise wrap around.
        if (f.msb < f.lsb) return KAVREL_BEYOND_LIMITS;
        // A data field is msb - lsb + 1 bits wide, a filler one bit fewer.
        const uint64_t bits = uint64_t{f.msb} - f.lsb + (f.channel != 0 ? 1 : 0);
        if (bits > kMaxPackedFieldBits) return KAVREL_BEYOND_LIMITS;
        (f.channel != 0 ? layout.data_bits : layout.filler_bits) += bits;
        layout.max_channel = std::max(layout.max_channel, f.channel);
        layout.max_sample = std::max(layout.max_sample, f.sample);
        layout.fields.push_back(f);
    }
    out = std::move(layout);
    return KAVREL_OK;
}

}  // namespace kavrel::brdctl
