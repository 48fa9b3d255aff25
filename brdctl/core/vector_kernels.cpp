#include "brdctl/core/vector_kernels.h"

namespace kavrel::brdctl {

#ifdef KAVREL_VECTOR_KERNELS

// Each asked of the CPU once.
bool cpu_has_avx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool cpu_has_avx512bw() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vl");
    return has;
}

bool cpu_has_avx512vbmi() {
    static const bool has = cpu_has_avx512bw() && __builtin_cpu_supports("avx512vbmi");
    return has;
}

bool cpu_has_avx512vbmi2() {
    static const bool has = cpu_has_avx512vbmi() && __builtin_cpu_supports("avx512vbmi2");
    return has;
}

#else

bool cpu_has_avx2() { return false; }
bool cpu_has_avx512bw() { return false; }
bool cpu_has_avx512vbmi() { return false; }
bool cpu_has_avx512vbmi2() { return false; }

#endif

}  // namespace kavrel::brdctl
