#include "brdctl/core/vector_kernels.h"

#include <algorithm>
#include <cstdio>
#include <string>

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

bool cpu_has_avx512gfni() {
    static const bool has = cpu_has_avx512vbmi2() && __builtin_cpu_supports("gfni");
    return has;
}

#else

bool cpu_has_avx2() { return false; }
bool cpu_has_avx512bw() { return false; }
bool cpu_has_avx512vbmi() { return false; }
bool cpu_has_avx512vbmi2() { return false; }
bool cpu_has_avx512gfni() { return false; }

#endif

// The highest level of CPU 0's caches, as sysfs gives it ("32768K").
uint64_t core_cache_bytes() {
    static const uint64_t bytes = [] {
        uint64_t largest = 0;
        for (int index = 0; index < 8; ++index) {
            const std::string path = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/size";
            std::FILE* f = std::fopen(path.c_str(), "r");
            if (!f) break;
            unsigned long long size = 0;
            char unit = 0;
            if (std::fscanf(f, "%llu%c", &size, &unit) >= 1)
                largest = std::max<uint64_t>(largest, size << (unit == 'K' ? 10 : unit == 'M' ? 20 : 0));
            std::fclose(f);
        }
        return largest > 0 ? largest : uint64_t{32} << 20;
    }();
    return bytes;
}

}  // namespace kavrel::brdctl
