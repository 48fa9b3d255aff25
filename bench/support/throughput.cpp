#include "support/throughput.h"

#include <chrono>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace kavrel::bench {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void copy_bytes(const MemcpyOperands& m, size_t bytes) {
    for (size_t done = 0; done < bytes; done += m.bytes) {
        std::memcpy(m.destination, m.source, std::min(m.bytes, bytes - done));
        benchmark::ClobberMemory();
    }
}

}  // namespace

void measure_against_memcpy(benchmark::State& state, size_t bytes, const MemcpyOperands& m,
                            const std::function<void()>& work) {
    double work_seconds = 0, memcpy_seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        work();
        benchmark::ClobberMemory();
        const double t = seconds_since(start);
        state.SetIterationTime(t);
        work_seconds += t;
        start = Clock::now();
        copy_bytes(m, bytes);
        memcpy_seconds += seconds_since(start);
    }
    const double total = static_cast<double>(bytes) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(total));
    state.counters["GBps"] = total / work_seconds / 1e9;
    state.counters["memcpy_GBps"] = total / memcpy_seconds / 1e9;
    state.counters["ratio_to_memcpy"] = memcpy_seconds / work_seconds;
}

void measure_against(benchmark::State& state, size_t bytes, const std::function<void()>& work,
                     std::initializer_list<Reference> references) {
    std::vector<double> reference_seconds(references.size());
    double work_seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        work();
        benchmark::ClobberMemory();
        const double t = seconds_since(start);
        state.SetIterationTime(t);
        work_seconds += t;
        size_t k = 0;
        for (const Reference& r : references) {
            start = Clock::now();
            r.run();
            benchmark::ClobberMemory();
            reference_seconds[k++] += seconds_since(start);
        }
    }
    const double total = static_cast<double>(bytes) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(total));
    state.counters["MBps"] = total / work_seconds / 1e6;
    size_t k = 0;
    for (const Reference& r : references) {
        const std::string name = r.name;
        state.counters[name + "_MBps"] = total / reference_seconds[k] / 1e6;
        state.counters["ratio_to_" + name] = reference_seconds[k] / work_seconds;
        ++k;
    }
}

}  // namespace kavrel::bench
