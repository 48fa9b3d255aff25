/*
 * Turns a semicolon-separated description into tones and a layout, then computes any stretch of
 * the stream straight from its word index. With packing fields present fill lays codes out bit by
 * bit; otherwise it follows the channel pattern word by word. Both layouts get their samples from
 * code, and its noise depends only on seed, channel and index, so repeated or overlapping reads
 * agree. The tables built at the end of parse must exist before fill runs, because both layouts
 * take their sample indices from them.
 */
#include "emu/ddr/tones_source.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

namespace kavrel::emu {

namespace {

constexpr size_t kMaxChannels = 100;

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    // Empty text gives no items and a trailing separator adds none, but "a;;b" yields an empty
    // middle item.
    while (!text.empty()) {
        const size_t at = text.find(separator);
        out.push_back(text.substr(0, at));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return out;
}

template <class T>
bool number(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up, so "12x" and an empty text are refused.
    return ec == std::errc() && end == text.data() + text.size();
}

bool real(std::string_view text, double& out) {
    // from_chars for double is not in every standard library this builds with.
    const std::string copy(text);
    char* end = nullptr;
    out = std::strtod(copy.c_str(), &end);
    // Besides leftover text, this refuses the infinities and NaN that strtod accepts, which would
    // spoil the sample arithmetic.
    return !copy.empty() && end == copy.c_str() + copy.size() && std::isfinite(out);
}

// "C1S2[11:0]"
bool field(std::string_view item, uint32_t& c, uint32_t& s, uint32_t& msb, uint32_t& lsb) {
    const size_t cs = item.find('S'), open = item.find('['), colon = item.find(':'), close = item.find(']');
    if (item.empty() || item[0] != 'C' || cs == std::string_view::npos || open == std::string_view::npos ||
        colon == std::string_view::npos || close != item.size() - 1 || !(cs < open && open < colon))
        return false;
    // The example gives c = 1, s = 2, msb = 11 and lsb = 0. Keeping msb below 32 keeps the shifts
    // of a 32-bit code in fill_bits in range.
    return number(item.substr(1, cs - 1), c) && number(item.substr(cs + 1, open - cs - 1), s) &&
           number(item.substr(open + 1, colon - open - 1), msb) &&
           number(item.substr(colon + 1, close - colon - 1), lsb) && msb >= lsb && msb < 32 && c <= kMaxChannels;
}

uint64_t splitmix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A standard normal value that depends only on (seed, channel, index).
double gaussian(uint64_t seed, uint32_t channel, uint64_t index) {
    const uint64_t h = splitmix(seed ^ splitmix(channel * 0x100000001B3ull ^ splitmix(index)));
    // Box-Muller transform on the two halves of one hash. Adding 1 keeps u1 above 0, where the
    // logarithm would be infinite.
    const double u1 = (static_cast<double>(h >> 32) + 1.0) / 4294967296.0;
    const double u2 = static_cast<double>(h & 0xFFFFFFFFu) / 4294967296.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

}  // namespace

std::unique_ptr<TonesSource> TonesSource::parse(std::string_view settings) {
    auto s = std::make_unique<TonesSource>();
    s->tones_.resize(kMaxChannels);
    // Defaults that a "ch" item may replace: channel 1 repeats every 256 samples, channel 2 every
    // 128.
    for (size_t c = 0; c < kMaxChannels; ++c) s->tones_[c].frequency = static_cast<double>(c + 1) / 256;
    for (std::string_view item : split(settings, ';')) {
        if (item.empty()) continue;
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos) return nullptr;
        const std::string_view key = item.substr(0, eq), value = item.substr(eq + 1);
        if (key == "bits") {
            if (!number(value, s->bits_) || s->bits_ < 1 || s->bits_ > 32) return nullptr;
        } else if (key == "format") {
            if (value != "offset" && value != "twos") return nullptr;
            s->offset_binary_ = value == "offset";
        } else if (key == "seed") {
            if (!number(value, s->seed_)) return nullptr;
        } else if (key == "pattern") {
            // Clears the default or an earlier list, so the last "pattern" item wins. Channel 0 is
            // allowed and stands for a zero word.
            s->pattern_.clear();
            for (std::string_view c : split(value, ',')) {
                int32_t channel = 0;
                if (!number(c, channel) || channel < 0 || channel > static_cast<int32_t>(kMaxChannels)) return nullptr;
                s->pattern_.push_back(channel);
            }
            // A row needs at least one slot: the layout divides by their number.
            if (s->pattern_.empty()) return nullptr;
        } else if (key == "packing") {
            s->fields_.clear();
            for (std::string_view f : split(value, ',')) {
                Field x{};
                if (!field(f, x.channel, x.sample, x.msb, x.lsb)) return nullptr;
                s->fields_.push_back(x);
            }
        } else if (key.size() > 2 && key.substr(0, 2) == "ch") {
            size_t channel = 0;
            const auto parts = split(value, '/');
            Tone t;
            if (!number(key.substr(2), channel) || channel < 1 || channel > kMaxChannels || parts.size() != 3 ||
                !real(parts[0], t.frequency) || !real(parts[1], t.amplitude) || !real(parts[2], t.noise))
                return nullptr;
            s->tones_[channel - 1] = t;
        } else {
            return nullptr;
        }
    }

    s->per_row_.assign(kMaxChannels + 1, 0);
    // Pattern 1,2,1 gives occurrences 1, 1, 2 and leaves per_row_[1] at 2, the number of samples
    // channel 1 advances per row.
    for (int32_t c : s->pattern_) s->occurrence_.push_back(c == 0 ? 0 : ++s->per_row_[c]);
    s->per_group_.assign(kMaxChannels + 1, 0);
    for (const Field& f : s->fields_) {
        s->group_bits_ += f.width();
        // The largest sample number, not the number of fields, is the step per group: C1S1 with
        // C1S3 advances channel 1 by three samples.
        if (f.channel) s->per_group_[f.channel] = std::max(s->per_group_[f.channel], f.sample);
    }
    // C0 fields with equal bounds, such as C0S0[3:3], have width 0. A layout of nothing else is
    // refused because fill_bits divides by this sum.
    if (!s->fields_.empty() && s->group_bits_ == 0) return nullptr;
    return s;
}

uint32_t TonesSource::code(uint32_t channel, uint64_t index) const {
    const Tone& t = tones_[channel - 1];
    // Half the code range, 2048 for 12 bits; the sine is scaled by one less so that amplitude 1
    // peaks at 2047.
    const double full = std::ldexp(1.0, static_cast<int>(bits_) - 1);
    const double phase = 2.0 * std::numbers::pi * t.frequency * static_cast<double>(index);
    const double v = t.amplitude * (full - 1) * std::sin(phase) +
                     (t.noise != 0 ? t.noise * full * gaussian(seed_, channel, index) : 0.0);
    const auto lo = static_cast<int64_t>(-full), hi = static_cast<int64_t>(full) - 1;
    // Noise or a large amplitude can exceed full scale, so the sample saturates, at 12 bits to
    // -2048..2047, instead of wrapping.
    const int64_t sample = std::clamp<int64_t>(std::llround(v), lo, hi);
    // Built in 64 bits since bits_ may be 32. At 12 bits a sample of -1 becomes 0xFFF in two's
    // complement and 2047 in offset binary.
    const auto mask = static_cast<int64_t>((uint64_t{1} << bits_) - 1);
    return static_cast<uint32_t>((offset_binary_ ? sample + static_cast<int64_t>(full) : sample) & mask);
}

void TonesSource::fill(uint64_t first_word, std::span<uint16_t> out) {
    if (fields_.empty())
        fill_words(first_word, out);
    else
        fill_bits(first_word, out);
}

void TonesSource::fill_words(uint64_t first_word, std::span<uint16_t> out) const {
    const uint64_t slots = pattern_.size();
    for (size_t i = 0; i < out.size(); ++i) {
        const uint64_t k = first_word + i, row = k / slots, slot = k % slots;
        const int32_t c = pattern_[slot];
        if (c == 0) {
            out[i] = 0;
            continue;
        }
        // With pattern 1,2,1, word 5 is row 1, slot 2, so its index is 1 * 2 + 2 - 1 = 3, the
        // fourth sample of channel 1.
        out[i] = static_cast<uint16_t>(code(static_cast<uint32_t>(c), row * per_row_[c] + occurrence_[slot] - 1));
    }
}

void TonesSource::fill_bits(uint64_t first_word, std::span<uint16_t> out) const {
    // The loop below only sets bits, so zeros and skipped fields rely on this clear.
    std::fill(out.begin(), out.end(), uint16_t{0});
    const uint64_t start = first_word * 16, end = start + out.size() * 16;
    // Steps back to the start of the group, as fields can only be walked from there. With 24-bit
    // groups, word 2 starts at bit 32, so the walk begins at group 1, bit 24.
    uint64_t pos = start / group_bits_ * group_bits_;
    for (uint64_t g = start / group_bits_; pos < end; ++g) {
        for (const Field& f : fields_) {
            const uint64_t width = f.width();
            // Passes over fields that end before the range and those with channel or sample 0,
            // which have no code to compute and stay zero.
            if (pos + width <= start || f.channel == 0 || f.sample == 0) {
                pos += width;
                continue;
            }
            const uint32_t value = code(f.channel, g * per_group_[f.channel] + f.sample - 1) >> f.lsb;
            for (uint64_t b = 0; b < width && pos < end; ++b, ++pos) {
                // A field may begin before the range; its early bits are passed over while pos
                // still advances.
                if (pos < start || !((value >> (width - 1 - b)) & 1u)) continue;
                const uint64_t local = pos - start;
                // Stream bits fill each word from the top down: local bit 17 is 0x4000 in out[1].
                out[local / 16] |= static_cast<uint16_t>(1u << (15 - local % 16));
            }
        }
    }
}

}  // namespace kavrel::emu
