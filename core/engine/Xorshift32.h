#pragma once

#include <cstdint>

/** Marsaglia's 32-bit xorshift: advances the state in place and returns it. A state of 0
    stays 0, so it is never seeded with 0. */
inline uint32_t xorshift32 (uint32_t& etat) noexcept
{
    uint32_t x = etat;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    etat = x;
    return x;
}
