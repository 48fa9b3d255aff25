/*
 * Times a piece of work and its references side by side and turns the summed seconds into rates
 * and ratios. Both public ways of measuring go through one loop, which runs the optional
 * preparation, the work and then each reference in every iteration. Only the work's time is given
 * to the benchmark library; the references' totals go into counters.
 */
#include "support/throughput.h"

#include <algorithm>
#include <chrono>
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
    // The last copy is cut to what remains: 2.5 MiB with 1 MiB operands takes copies of 1, 1 and
    // 0.5 MiB. m.bytes must not be 0, or done would never advance.
    for (size_t done = 0; done < bytes; done += m.bytes) {
        std::memcpy(m.destination, m.source, std::min(m.bytes, bytes - done));
        benchmark::ClobberMemory();
    }
}

// Times `work`, then each reference, once per iteration; the totals.
struct Timings {
    double work = 0;
    std::vector<double> references;
};

Timings time_iterations(benchmark::State& state, const std::function<void()>& prepare,
                        const std::function<void()>& work, std::initializer_list<Reference> references) {
    Timings t;
    t.references.assign(references.size(), 0.0);
    for (auto _ : state) {
        // Runs before the clock starts, so its cost is in neither total; an empty function is
        // skipped.
        if (prepare) prepare();
        auto start = Clock::now();
        work();
        // Forces pending writes to memory inside the timed span, so the compiler cannot drop or
        // delay the work's stores.
        benchmark::ClobberMemory();
        const double seconds = seconds_since(start);
        state.SetIterationTime(seconds);
        t.work += seconds;
        size_t k = 0;
        for (const Reference& r : references) {
            start = Clock::now();
            r.run();
            benchmark::ClobberMemory();
            t.references[k++] += seconds_since(start);
        }
    }
    return t;
}

double total_bytes(benchmark::State& state, size_t bytes) {
    const double total = static_cast<double>(bytes) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(total));
    return total;
}

}  // namespace

Reference memcpy_reference(const MemcpyOperands& m, size_t bytes) {
    // The operands are captured by value, so the Reference may outlive m, but the buffers they
    // point to must still exist when it runs.
    return {"memcpy", [m, bytes] { copy_bytes(m, bytes); }};
}

void measure_against_memcpy(benchmark::State& state, size_t bytes, const MemcpyOperands& m,
                            const std::function<void()>& work) {
    const Timings t = time_iterations(state, {}, work, {memcpy_reference(m, bytes)});
    const double total = total_bytes(state, bytes);
    state.counters["GBps"] = total / t.work / 1e9;
    state.counters["memcpy_GBps"] = total / t.references[0] / 1e9;
    // Both handle the same bytes, so the ratio of rates is the inverse ratio of times: 2 s of
    // memcpy against 4 s of work gives 0.5.
    state.counters["ratio_to_memcpy"] = t.references[0] / t.work;
}

void measure_against(benchmark::State& state, size_t bytes, const std::function<void()>& work,
                     std::initializer_list<Reference> references) {
    measure_against(state, bytes, {}, work, references);
}

void measure_against(benchmark::State& state, size_t bytes, const std::function<void()>& prepare,
                     const std::function<void()>& work, std::initializer_list<Reference> references) {
    const Timings t = time_iterations(state, prepare, work, references);
    const double total = total_bytes(state, bytes);
    state.counters["MBps"] = total / t.work / 1e6;
    size_t k = 0;
    for (const Reference& r : references) {
        const std::string name = r.name;
        state.counters[name + "_MBps"] = total / t.references[k] / 1e6;
        state.counters["ratio_to_" + name] = t.references[k] / t.work;
        ++k;
    }
}

}  // namespace kavrel::bench
