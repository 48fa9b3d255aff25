// Throughput next to memcpy: every iteration times the work and then a
// memcpy of the same number of bytes, so both see the same machine state,
// and the benchmark reports both rates and their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>
#include <initializer_list>

namespace kavrel::bench {

struct MemcpyOperands {
    void* destination;
    const void* source;
    size_t bytes;  // one memcpy; repeated to cover the work's bytes
};

// Runs `work` once per iteration (manual timing); `bytes` is what one run
// of `work` moves. Sets bytes processed and the counters "memcpy_GBps",
// "GBps" and "ratio_to_memcpy".
void measure_against_memcpy(benchmark::State& state, size_t bytes, const MemcpyOperands& memcpy_operands,
                            const std::function<void()>& work);

// Another way of handling the same bytes, timed beside the work.
struct Reference {
    const char* name;
    std::function<void()> run;
};

// memcpy of `bytes` bytes with these operands, as a reference.
Reference memcpy_reference(const MemcpyOperands& memcpy_operands, size_t bytes);

// Runs `work` and then each reference once per iteration (manual timing by
// the work); `bytes` is what one run handles. Sets bytes processed and the
// counters "MBps", "<name>_MBps" and "ratio_to_<name>" (the work's rate over
// the reference's) for each reference.
void measure_against(benchmark::State& state, size_t bytes, const std::function<void()>& work,
                     std::initializer_list<Reference> references);
// The same, with `prepare` run untimed before the work of every iteration.
void measure_against(benchmark::State& state, size_t bytes, const std::function<void()>& prepare,
                     const std::function<void()>& work, std::initializer_list<Reference> references);

}  // namespace kavrel::bench
