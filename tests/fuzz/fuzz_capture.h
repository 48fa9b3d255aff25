// Shared by the capture-file fuzz targets: a decoder either refuses with the
// library's own failure, or gives a capture whose every sample can be read
// and whose sizes fit the input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/error.h"
#include "analysis/files/capture_data.h"
#include "analysis/samples.h"
#include "fuzz_input.h"

namespace kavrel::fuzz {

template <class Decode>
void check_decoder(size_t input_size, size_t bytes_per_sample_at_least, Decode&& decode) {
    analysis::CapturePtr capture;
    try {
        capture = decode();
    } catch (const analysis::Failure&) {
        return;
    }
    const kavrel_samples& s = capture->samples;
    check(s.channels >= 1 && s.samples >= 0);
    check(capture->meta.channels == s.channels && capture->meta.samples == s.samples);
    check(static_cast<size_t>(s.samples) * static_cast<size_t>(s.channels) * bytes_per_sample_at_least <= input_size);
    double sum = 0;
    for (int32_t c = 0; c < s.channels; ++c)
        analysis::for_each_sample(s, c, [&](size_t, double v) { sum += v; });
    check(sum == sum);  // read every value; NaN never comes out of a reader
}

}  // namespace kavrel::fuzz
