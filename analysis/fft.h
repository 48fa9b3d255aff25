// Real-input FFTs through FFTW3, double precision. Plans are made once per
// size under one lock (FFTW's planner is not thread-safe) and shared;
// executing them is safe from any thread.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>

namespace kavrel::analysis {

// Aligned buffers for one transform of n real samples.
class FftBuffers {
public:
    explicit FftBuffers(size_t n);
    double* input() { return input_.get(); }
    const std::complex<double>* output() const { return output_.get(); }
    std::complex<double>* output() { return output_.get(); }
    size_t size() const { return n_; }
    size_t bins() const { return n_ / 2 + 1; }

private:
    struct Free {
        void operator()(void* p) const;
    };
    size_t n_;
    std::unique_ptr<double, Free> input_;
    std::unique_ptr<std::complex<double>, Free> output_;
};

// Transforms buffers.input() into buffers.output() (n/2 + 1 bins).
void forward_fft(FftBuffers& buffers);

}  // namespace kavrel::analysis
