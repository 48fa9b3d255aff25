/*
 * Passes samples between numpy arrays and kavrel_samples blocks. On the way in, sample_view
 * settles the dtype, then the shape, then the memory order, and only then takes the data pointer,
 * since earlier steps may replace the array. On the way out, converter_array allocates new memory
 * and planar_array wraps memory that already exists. No values are scaled here.
 */
#include "sample_arrays.h"

#include <string>
#include <vector>

namespace py = pybind11;

namespace kavrel::python {

namespace {

// Identity is the quick test; equal also accepts a different dtype object with the same meaning. A
// byte-swapped int16 is not equal and so does not count as int16.
bool is(const py::dtype& dtype, const py::dtype& wanted) { return dtype.is(wanted) || dtype.equal(wanted); }

// numpy kinds: 'i' signed, 'u' unsigned, 'f' float, 'b' bool.
bool is_real_number(const py::dtype& dtype) { return dtype.kind() == 'i' || dtype.kind() == 'u' || dtype.kind() == 'f'; }

std::string dtype_name(const py::dtype& dtype) { return py::str(py::handle(dtype)).cast<std::string>(); }

}  // namespace

SampleView sample_view(py::handle x, OtherReals other, int max_dimensions, const char* what) {
    if (!py::isinstance<py::array>(x))
        throw py::value_error(std::string(what) + ": a numpy array is wanted, not " +
                              py::str(py::type::handle_of(x).attr("__name__")).cast<std::string>());
    py::array array = py::reinterpret_borrow<py::array>(x);
    const py::dtype dtype = array.dtype();
    kavrel_sample_type type;
    if (is(dtype, py::dtype::of<int16_t>())) {
        type = KAVREL_SAMPLE_I16;
    } else if (is(dtype, py::dtype::of<int32_t>())) {
        type = KAVREL_SAMPLE_I32;
    } else if ((other == OtherReals::as_float64 && is_real_number(dtype)) ||
               (other == OtherReals::float_in_unit_range && dtype.kind() == 'f')) {
        type = KAVREL_SAMPLE_F64;
        // astype may keep a Fortran memory order, so the contiguity check has to come after it.
        // Integers beyond 2^53 are rounded by this conversion.
        array = py::array::ensure(array.attr("astype")(py::dtype::of<double>()));
    } else {
        throw py::value_error(std::string(what) + ": samples must be int16 or int32" +
                              (other == OtherReals::refuse ? "" : " or real numbers") + ", not " +
                              dtype_name(dtype));
    }
    if (array.ndim() < 1 || array.ndim() > max_dimensions)
        throw py::value_error(std::string(what) + (max_dimensions == 1
                                                       ? ": a 1-D array of one channel is wanted"
                                                       : ": a 1-D array or one of shape (channels, samples) is wanted") +
                              ", not " + std::to_string(array.ndim()) + " dimensions");
    if (array.size() == 0) throw py::value_error(std::string(what) + ": the array holds no samples");
    // A transposed array or a slice such as x[:, ::2] is copied here, because the block carries
    // only a pointer and no strides.
    if (!(array.flags() & py::array::c_style))
        array = py::array::ensure(py::module_::import("numpy").attr("ascontiguousarray")(array));
    SampleView view;
    view.samples.data = array.data();
    view.samples.type = type;
    view.samples.layout = KAVREL_LAYOUT_PLANAR;
    // Shape (2, 1000) gives 2 channels of 1000 samples; shape (1000,) gives 1 channel of 1000.
    view.samples.channels = array.ndim() == 1 ? 1 : static_cast<int32_t>(array.shape(0));
    view.samples.samples = array.ndim() == 1 ? array.shape(0) : array.shape(1);
    // The move hands over the reference and not the buffer, so samples.data stays valid as long as
    // the view lives.
    view.array = std::move(array);
    return view;
}

// 16 bits still give int16 and 17 give int32. The memory is not initialised; the caller has to
// fill it.
py::array converter_array(int32_t bits, py::ssize_t channels, py::ssize_t samples) {
    if (bits <= 16) return py::array_t<int16_t>({channels, samples});
    return py::array_t<int32_t>({channels, samples});
}

// Passing `owner` as the base makes numpy hold a reference to it. Without a base, pybind11 would
// copy the data.
py::array planar_array(const kavrel_samples& samples, py::handle owner) {
    const std::vector<py::ssize_t> shape{samples.channels, static_cast<py::ssize_t>(samples.samples)};
    switch (samples.type) {
    case KAVREL_SAMPLE_I16:
        return py::array_t<int16_t>(shape, static_cast<const int16_t*>(samples.data), owner);
    case KAVREL_SAMPLE_I32:
        return py::array_t<int32_t>(shape, static_cast<const int32_t*>(samples.data), owner);
    case KAVREL_SAMPLE_F64:
        break;
    }
    return py::array_t<double>(shape, static_cast<const double*>(samples.data), owner);
}

}  // namespace kavrel::python
