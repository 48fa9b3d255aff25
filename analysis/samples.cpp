/*
 * Validates a caller's sample block and copies single channels out of it as doubles. check_samples
 * has to pass first, because the readers turn the channel and sample count into unsigned sizes and
 * index the data unchecked.
 */
#include "analysis/samples.h"

#include <cmath>
#include <string>

#include "analysis/error.h"

namespace kavrel::analysis {

// The null test comes first since the others read through the pointer. An empty block may have
// null data.
void check_samples(const kavrel_samples* in, int32_t channel) {
    require(in != nullptr, "no sample block given");
    require(in->type == KAVREL_SAMPLE_I16 || in->type == KAVREL_SAMPLE_I32 || in->type == KAVREL_SAMPLE_F64,
            "unknown sample type " + std::to_string(static_cast<int>(in->type)));
    require(in->layout == KAVREL_LAYOUT_PLANAR || in->layout == KAVREL_LAYOUT_INTERLEAVED,
            "unknown sample layout " + std::to_string(static_cast<int>(in->layout)));
    require(in->channels >= 1, "the sample block has " + std::to_string(in->channels) + " channels");
    require(in->samples >= 0, "negative sample count");
    require(in->samples == 0 || in->data != nullptr, "the sample block has no data");
    require(channel >= 0 && channel < in->channels,
            "channel " + std::to_string(channel) + " is not one of the " + std::to_string(in->channels) +
                " channels");
}

size_t sample_size(kavrel_sample_type type) {
    switch (type) {
    case KAVREL_SAMPLE_I16: return 2;
    case KAVREL_SAMPLE_I32: return 4;
    case KAVREL_SAMPLE_F64: return 8;
    }
    return 0;
}

// Integer samples can't hold NaN or infinity. This calls visit_typed directly, because
// for_each_sample calls back into this function.
void check_finite(const kavrel_samples& in, int32_t channel) {
    if (in.type != KAVREL_SAMPLE_F64) return;
    visit_typed<double>(in, channel, [](size_t i, double v) {
        if (!std::isfinite(v))
            fail(KAVREL_ANALYSIS_BAD_SAMPLES,
                 "sample " + std::to_string(i) + " is " + (std::isnan(v) ? "NaN" : "infinite"));
    });
}

std::vector<double> channel_values(const kavrel_samples& in, int32_t channel) {
    // Sized up front, so the visitor can store by index.
    std::vector<double> out(static_cast<size_t>(in.samples));
    for_each_sample(in, channel, [&](size_t i, double v) { out[i] = v; });
    return out;
}

}  // namespace kavrel::analysis
