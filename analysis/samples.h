// Reading one channel of a caller's sample block, whatever its type and layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kavrel/analysis.h"

namespace kavrel::analysis {

// Checks the block's fields (data, sizes, type, layout) and the channel.
void check_samples(const kavrel_samples* in, int32_t channel);

size_t sample_size(kavrel_sample_type type);

// Calls visit(index, value) for every sample of the channel, as a double.
// Float blocks with NaN or infinite values fail with BAD_SAMPLES first.
template <class Visit>
void for_each_sample(const kavrel_samples& in, int32_t channel, Visit&& visit);

// The channel's values, with the same checks.
std::vector<double> channel_values(const kavrel_samples& in, int32_t channel);

// Fails with BAD_SAMPLES when a float channel holds NaN or an infinity.
void check_finite(const kavrel_samples& in, int32_t channel);

template <class T, class Visit>
void visit_typed(const kavrel_samples& in, int32_t channel, Visit&& visit) {
    const T* data = static_cast<const T*>(in.data);
    const size_t n = static_cast<size_t>(in.samples);
    const size_t channels = static_cast<size_t>(in.channels);
    const size_t c = static_cast<size_t>(channel);
    if (in.layout == KAVREL_LAYOUT_PLANAR || channels == 1) {
        const T* row = data + c * n;
        for (size_t i = 0; i < n; ++i) visit(i, static_cast<double>(row[i]));
    } else {
        for (size_t i = 0; i < n; ++i) visit(i, static_cast<double>(data[i * channels + c]));
    }
}

template <class Visit>
void for_each_sample(const kavrel_samples& in, int32_t channel, Visit&& visit) {
    switch (in.type) {
    case KAVREL_SAMPLE_I16: return visit_typed<int16_t>(in, channel, visit);
    case KAVREL_SAMPLE_I32: return visit_typed<int32_t>(in, channel, visit);
    case KAVREL_SAMPLE_F64:
        check_finite(in, channel);
        return visit_typed<double>(in, channel, visit);
    }
}

}  // namespace kavrel::analysis
