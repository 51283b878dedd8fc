// The test binary's one replacement of the global allocation operators: they count calls
// on a thread that armed the counter, and otherwise behave as the standard ones.

#include "CompteurAllocations.h"

#include <cstdlib>
#include <new>

namespace
{
// Plain thread-locals of trivial types: reading them never allocates.
thread_local bool arme = false;
// Per-thread counters, reset to zero by armer and growing only while arme is set.
thread_local int64_t nombreAllocations = 0;
thread_local int64_t nombreLiberations = 0;
thread_local int64_t nombreVerrous = 0;

// A size of zero is passed to malloc as 1, so new of zero bytes still returns a distinct non-null
// pointer. A null return is turned into std::bad_alloc by the throwing operators.
void* allouer (std::size_t taille) noexcept
{
    if (arme)
        ++nombreAllocations;
    return std::malloc (taille == 0 ? 1 : taille);
}

void* allouerAligne (std::size_t taille, std::align_val_t alignement) noexcept
{
    if (arme)
        ++nombreAllocations;
    const auto a = static_cast<std::size_t> (alignement);
    void* p = nullptr;
    // posix_memalign needs an alignment that is a multiple of sizeof(void*), so smaller ones are
    // raised: an alignment of 4 becomes 8 where pointers are 8 bytes.
    if (posix_memalign (&p, a < sizeof (void*) ? sizeof (void*) : a, taille == 0 ? 1 : taille) != 0)
        return nullptr;
    return p;
}

void liberer (void* p) noexcept
{
    // Deleting null is not counted, since it frees nothing.
    if (p != nullptr && arme)
        ++nombreLiberations;
    // Memory from malloc and from posix_memalign are both released with free, so one function
    // serves every delete form.
    std::free (p);
}
} // namespace

namespace compteurAllocations
{
// The counts are reset before arme is set, so they start at zero for this thread only; other
// threads keep their own counts.
void armer() noexcept
{
    nombreAllocations = 0;
    nombreLiberations = 0;
    nombreVerrous = 0;
    arme = true;
}

// Disarming stops counting but keeps the counts until the next armer.
void desarmer() noexcept { arme = false; }
int64_t allocations() noexcept { return nombreAllocations; }
int64_t liberations() noexcept { return nombreLiberations; }
int64_t verrous() noexcept { return nombreVerrous; }
} // namespace compteurAllocations

void* operator new (std::size_t taille)
{
    if (void* p = allouer (taille))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t taille)
{
    if (void* p = allouer (taille))
        return p;
    throw std::bad_alloc();
}

void* operator new (std::size_t taille, std::align_val_t alignement)
{
    if (void* p = allouerAligne (taille, alignement))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t taille, std::align_val_t alignement)
{
    if (void* p = allouerAligne (taille, alignement))
        return p;
    throw std::bad_alloc();
}

// The nothrow forms return allouer's null directly instead of throwing.
void* operator new (std::size_t taille, const std::nothrow_t&) noexcept { return allouer (taille); }
void* operator new[] (std::size_t taille, const std::nothrow_t&) noexcept { return allouer (taille); }
void* operator new (std::size_t taille, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allouerAligne (taille, a);
}
void* operator new[] (std::size_t taille, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allouerAligne (taille, a);
}

// The sized and aligned forms ignore the size and alignment, because free needs neither.
void operator delete (void* p) noexcept { liberer (p); }
void operator delete[] (void* p) noexcept { liberer (p); }
void operator delete (void* p, std::size_t) noexcept { liberer (p); }
void operator delete[] (void* p, std::size_t) noexcept { liberer (p); }
void operator delete (void* p, std::align_val_t) noexcept { liberer (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { liberer (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { liberer (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { liberer (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { liberer (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { liberer (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { liberer (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { liberer (p); }

// Every lock and wait of the C library goes through these: the test binary's own definitions
// take precedence over the library's, count, and call the library's.
#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

namespace
{
template <typename Fonction>
Fonction suivante (const char* nom) noexcept
{
    // RTLD_NEXT finds the next definition of nom after this binary in lookup order, which is the
    // library's own function.
    return reinterpret_cast<Fonction> (dlsym (RTLD_NEXT, nom));
}

void compterVerrou() noexcept
{
    if (arme)
        ++nombreVerrous;
}
} // namespace

// Each intercepted function looks up the real one once, on its first call, through a static local.
// It counts before forwarding, so a wait that blocks still counts once per call.
#define SIRVANE_INTERCEPTER(nom, Type, parametres, arguments)                       \
    extern "C" int nom parametres                                                    \
    {                                                                                \
        static const auto reelle = suivante<int (*) Type> (#nom);                    \
        compterVerrou();                                                             \
        return reelle arguments;                                                     \
    }

// Only these eight calls are counted; unlocks, signals and semaphore posts pass through uncounted.
SIRVANE_INTERCEPTER (pthread_mutex_lock, (pthread_mutex_t*), (pthread_mutex_t* m), (m))
SIRVANE_INTERCEPTER (pthread_mutex_trylock, (pthread_mutex_t*), (pthread_mutex_t* m), (m))
SIRVANE_INTERCEPTER (pthread_rwlock_rdlock, (pthread_rwlock_t*), (pthread_rwlock_t* v), (v))
SIRVANE_INTERCEPTER (pthread_rwlock_wrlock, (pthread_rwlock_t*), (pthread_rwlock_t* v), (v))
SIRVANE_INTERCEPTER (pthread_cond_wait, (pthread_cond_t*, pthread_mutex_t*),
                     (pthread_cond_t* c, pthread_mutex_t* m), (c, m))
SIRVANE_INTERCEPTER (pthread_cond_timedwait, (pthread_cond_t*, pthread_mutex_t*, const struct timespec*),
                     (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t), (c, m, t))
SIRVANE_INTERCEPTER (sem_wait, (sem_t*), (sem_t* s), (s))
SIRVANE_INTERCEPTER (sem_timedwait, (sem_t*, const struct timespec*), (sem_t* s, const struct timespec* t), (s, t))
