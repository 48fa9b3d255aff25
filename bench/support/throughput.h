// Throughput next to memcpy: every iteration times the work and then a
// memcpy of the same number of bytes, so both see the same machine state,
// and the benchmark reports both rates and their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>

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

}  // namespace kavrel::bench
