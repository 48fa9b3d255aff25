// numpy arrays as the analysis library's sample blocks, and back.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "kavrel/analysis.h"

namespace kavrel::python {

// What an argument may hold besides int16 and int32 arrays.
enum class OtherReals {
    refuse,            // ValueError for any other dtype
    as_float64,        // other integer and float dtypes are converted to float64
    float_in_unit_range // float arrays are taken as they are; the caller scales them
};

// A C-ordered view of a 1-D (one channel) or 2-D (channels, samples) array.
// `array` keeps the memory alive: it is the caller's array when that was
// already C-ordered, else a C-ordered copy.
struct SampleView {
    pybind11::array array;
    kavrel_samples samples{};
};

// ValueError (naming `what`) for a dtype it does not take, another number of
// dimensions than `max_dimensions` allows, or an empty array.
SampleView sample_view(pybind11::handle x, OtherReals other, int max_dimensions, const char* what);

// An array of the converter's values for `bits`: int16 up to 16 bits, int32
// above; shape (channels, samples).
pybind11::array converter_array(int32_t bits, pybind11::ssize_t channels, pybind11::ssize_t samples);

// A numpy array over a planar block that `owner` keeps alive (no copy).
pybind11::array planar_array(const kavrel_samples& samples, pybind11::handle owner);

}  // namespace kavrel::python
