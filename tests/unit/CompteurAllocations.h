#pragma once

#include <cstdint>

/** Counts the global operator new and delete calls made on the current thread while a
    CompteAllocations is alive. The replacement operators live in CompteurAllocations.cpp,
    the only definition in the test binary; other threads (JUCE's timers) are not counted.

        CompteAllocations compte;
        moteur.traiterBloc (...);
        EXPECT_EQ (compte.allocations(), 0);
*/
namespace compteurAllocations
{
void armer() noexcept;
void desarmer() noexcept;
int64_t allocations() noexcept;   // since the last armer(), this thread
int64_t liberations() noexcept;
int64_t verrous() noexcept;       // mutex, rwlock, condition and semaphore waits, this thread
} // namespace compteurAllocations

class CompteAllocations
{
public:
    CompteAllocations() noexcept { compteurAllocations::armer(); }
    ~CompteAllocations() { compteurAllocations::desarmer(); }

    int64_t allocations() const noexcept { return compteurAllocations::allocations(); }
    int64_t liberations() const noexcept { return compteurAllocations::liberations(); }
    int64_t verrous() const noexcept { return compteurAllocations::verrous(); }

    CompteAllocations (const CompteAllocations&) = delete;
    CompteAllocations& operator= (const CompteAllocations&) = delete;
};
