#include "analysis/fft.h"

#include <fftw3.h>

#include <map>
#include <mutex>

#include "analysis/error.h"

namespace kavrel::analysis {

namespace {

std::mutex& planner_lock() {
    static std::mutex lock;
    return lock;
}

// A plan destroyed under the planner lock, whoever drops it last.
using Plan = std::shared_ptr<std::remove_pointer_t<fftw_plan>>;

constexpr size_t kCachedPlans = 16;

Plan plan_for(size_t n) {
    std::mutex& lock = planner_lock();  // made first, so it outlives the cache
    static std::map<size_t, Plan> plans;
    const std::lock_guard<std::mutex> hold(lock);
    if (auto found = plans.find(n); found != plans.end()) return found->second;
    // Planned on scratch arrays of the same alignment as FftBuffers; run
    // later with fftw_execute_dft_r2c on the caller's buffers.
    FftBuffers scratch(n);
    fftw_plan made = fftw_plan_dft_r2c_1d(static_cast<int>(n), scratch.input(),
                                          reinterpret_cast<fftw_complex*>(scratch.output()), FFTW_ESTIMATE);
    if (!made) fail(KAVREL_ANALYSIS_INTERNAL, "FFTW made no plan for " + std::to_string(n) + " samples");
    Plan plan(made, [](fftw_plan p) {
        const std::lock_guard<std::mutex> hold(planner_lock());
        fftw_destroy_plan(p);
    });
    if (plans.size() >= kCachedPlans) plans.erase(plans.begin());
    plans.emplace(n, plan);
    return plan;
}

}  // namespace

void FftBuffers::Free::operator()(void* p) const { fftw_free(p); }

FftBuffers::FftBuffers(size_t n)
    : n_(n),
      input_(static_cast<double*>(fftw_malloc(sizeof(double) * (n ? n : 1)))),
      output_(static_cast<std::complex<double>*>(fftw_malloc(sizeof(fftw_complex) * (n / 2 + 1)))) {
    if (!input_ || !output_) throw std::bad_alloc();
}

void forward_fft(FftBuffers& buffers) {
    require(buffers.size() >= 2 && buffers.size() <= (size_t{1} << 31) - 1, "FFT size out of range");
    const Plan plan = plan_for(buffers.size());
    fftw_execute_dft_r2c(plan.get(), buffers.input(), reinterpret_cast<fftw_complex*>(buffers.output()));
}

}  // namespace kavrel::analysis
