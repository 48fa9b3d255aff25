// What the libraries' vector kernels need: the AVX2 and AVX-512 intrinsics on x86-64,
// function attributes that enable them in portable builds, and run-time
// checks of the CPU, so that a default build runs everywhere.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>
#define KAVREL_VECTOR_KERNELS 1
#define KAVREL_AVX2 __attribute__((target("avx2")))
#define KAVREL_AVX512BW __attribute__((target("avx512f,avx512bw,avx512vl")))
#define KAVREL_AVX512VBMI __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))
#define KAVREL_AVX512VBMI2 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2")))
#define KAVREL_AVX512GFNI __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,gfni")))
#endif

// GCC 12 takes the intrinsics' deliberately undefined pass-through operand
// for an uninitialised variable.
#if defined(__GNUC__) && !defined(__clang__)
#define KAVREL_VECTOR_CODE_BEGIN                                                          \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"") \
        _Pragma("GCC diagnostic ignored \"-Wuninitialized\"")
#define KAVREL_VECTOR_CODE_END _Pragma("GCC diagnostic pop")
#else
#define KAVREL_VECTOR_CODE_BEGIN
#define KAVREL_VECTOR_CODE_END
#endif

#include <cstdint>

namespace kavrel::brdctl {

// The widest kernels a caller allows (tests and benchmarks take each in turn).
enum class VectorKernel { kPortable, kAvx2, kAvx512 };

bool cpu_has_avx2();
// AVX-512 F, BW and VL.
bool cpu_has_avx512bw();
// The above and VBMI (byte permutes).
bool cpu_has_avx512vbmi();
// The above and VBMI2 (byte compression).
bool cpu_has_avx512vbmi2();
// The above and the Galois-field byte affines.
bool cpu_has_avx512gfni();

// The last cache level one core sees, in bytes (sysfs, else 32 MiB).
uint64_t core_cache_bytes();

}  // namespace kavrel::brdctl
