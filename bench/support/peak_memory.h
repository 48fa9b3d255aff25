// The process's peak resident memory, for benchmarks that show a bound.
#pragma once

#include <cstdint>

namespace kavrel::bench {

// Peak resident set size so far, in bytes.
int64_t peak_resident_bytes();

}  // namespace kavrel::bench
