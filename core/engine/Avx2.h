#pragma once

/** Whether this processor runs the engine's AVX2 (and, for the stereo sinc read, AVX-512)
    loops, decided once when the library loads. Those loops compute exactly what their SSE2
    forms compute (same operations in the same order, no fused multiply-add), only more lanes
    at a time. */
#if defined(__GNUC__) && defined(__x86_64__)
    #include <immintrin.h>
    #define SIRVANE_AVX2 1

inline bool detecterAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}

inline const bool avx2Disponible = detecterAvx2();

inline bool detecterAvx512() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("avx512f");
}

inline const bool avx512Disponible = detecterAvx512();

// The sample loops are compiled twice, for the baseline and for AVX2 (wider and three-operand
// instructions, never fused multiply-adds), and chosen at run time by avx2Disponible; no
// loader-resolved functions (ifunc), which a Windows module does not have.
    #define SIRVANE_CIBLE_AVX2 __attribute__ ((target ("avx2")))
// What a sample loop calls is inlined into both of its versions.
    #define SIRVANE_EN_LIGNE __attribute__ ((always_inline)) inline
#else
    #if defined(_MSC_VER)
        #define SIRVANE_EN_LIGNE __forceinline
    #else
        #define SIRVANE_EN_LIGNE inline
    #endif
inline constexpr bool avx2Disponible = false;
inline constexpr bool avx512Disponible = false;
#endif

/** The vector loops one engine takes: the machine's unless narrowed, so that a test can run
    the plain loops a processor without AVX2 runs on a machine that has it. */
struct CheminVecteurs
{
    bool avx2 = avx2Disponible;
    bool avx512 = avx512Disponible;
};
