#pragma once

/** Whether this processor runs the engine's AVX2 loops, decided once when the library loads.
    Those loops compute exactly what their SSE2 forms compute (same operations in the same
    order, no fused multiply-add), only more lanes at a time. */
#if defined(__GNUC__) && defined(__x86_64__)
    #include <immintrin.h>
    #define SIRVANE_AVX2 1

inline bool detecterAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}

inline const bool avx2Disponible = detecterAvx2();
#else
inline constexpr bool avx2Disponible = false;
#endif
