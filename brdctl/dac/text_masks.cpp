#include "brdctl/dac/text_masks.h"

namespace kavrel::brdctl {

namespace {

#ifdef KAVREL_TEXT_VECTORS

__attribute__((target("avx512f,avx512bw"))) uint64_t avx512_mask(__m512i v, char c) {
    return static_cast<uint64_t>(_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(c)));
}

__attribute__((target("avx512f,avx512bw"))) RawTextMasks classify_avx512(const char* text, const char* set,
                                                                         int set_size) {
    const __m512i v = _mm512_loadu_si512(text);
    RawTextMasks r{};
    r.line_feed = avx512_mask(v, '\n');
    const __m512i d = _mm512_sub_epi8(v, _mm512_set1_epi8('0'));
    r.digit = static_cast<uint64_t>(_mm512_cmplt_epu8_mask(d, _mm512_set1_epi8(10)));
    for (int i = 0; i < set_size; ++i) r.delimiter |= avx512_mask(v, set[i]);
    r.minus = avx512_mask(v, '-');
    r.plus_or_minus = r.minus | avx512_mask(v, '+');
    r.carriage_return = avx512_mask(v, '\r');
    return r;
}

__attribute__((target("avx2"))) TextMasks classify_avx2_call(const char* text, const char* set, int set_size) {
    return classify_avx2(text, set, set_size);
}

bool has_avx2() { return __builtin_cpu_supports("avx2"); }
bool has_avx512bw() { return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"); }

#endif

}  // namespace

TextClassifier::TextClassifier(std::string_view delimiters, bool vector) {
    for (const char d : delimiters) {
        const auto u = static_cast<uint8_t>(d);
        if (delimiter_[u]) continue;
        delimiter_[u] = true;
        if (set_size_ < static_cast<int>(sizeof set_)) set_[set_size_] = d;
        ++set_size_;
    }
#ifdef KAVREL_TEXT_VECTORS
    if (vector && set_size_ <= static_cast<int>(sizeof set_)) {
        if (has_avx512bw())
            kernel_ = TextKernel::kAvx512;
        else if (has_avx2())
            kernel_ = TextKernel::kAvx2;
    }
#else
    (void)vector;
#endif
}

TextMasks TextClassifier::classify(const char* text) const {
#ifdef KAVREL_TEXT_VECTORS
    if (kernel_ == TextKernel::kAvx512) return finish_masks(classify_avx512(text, set_, set_size_));
    if (kernel_ == TextKernel::kAvx2) return classify_avx2_call(text, set_, set_size_);
#endif
    RawTextMasks r{};
    for (unsigned i = 0; i < 64; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        const uint64_t bit = uint64_t{1} << i;
        if (c == '\n') r.line_feed |= bit;
        if (c >= '0' && c <= '9') r.digit |= bit;
        if (delimiter_[c]) r.delimiter |= bit;
        if (c == '-') r.minus |= bit;
        if (c == '+' || c == '-') r.plus_or_minus |= bit;
        if (c == '\r') r.carriage_return |= bit;
    }
    return finish_masks(r);
}

}  // namespace kavrel::brdctl
