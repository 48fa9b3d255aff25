#include "brdctl/core/vector_kernels.h"

namespace kavrel::brdctl {

bool cpu_has_avx2() {
#ifdef KAVREL_VECTOR_KERNELS
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

bool cpu_has_avx512bw() {
#ifdef KAVREL_VECTOR_KERNELS
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vl");
    return has;
#else
    return false;
#endif
}

bool cpu_has_avx512vbmi() {
#ifdef KAVREL_VECTOR_KERNELS
    static const bool has = cpu_has_avx512bw() && __builtin_cpu_supports("avx512vbmi");
    return has;
#else
    return false;
#endif
}

bool cpu_has_avx512vbmi2() {
#ifdef KAVREL_VECTOR_KERNELS
    static const bool has = cpu_has_avx512vbmi() && __builtin_cpu_supports("avx512vbmi2");
    return has;
#else
    return false;
#endif
}

}  // namespace kavrel::brdctl
