// The test binary's one replacement of the global allocation operators: they count calls
// on a thread that armed the counter, and otherwise behave as the standard ones.

#include "CompteurAllocations.h"

#include <cstdlib>
#include <new>

namespace
{
// Plain thread-locals of trivial types: reading them never allocates.
thread_local bool arme = false;
thread_local int64_t nombreAllocations = 0;
thread_local int64_t nombreLiberations = 0;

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
    if (posix_memalign (&p, a < sizeof (void*) ? sizeof (void*) : a, taille == 0 ? 1 : taille) != 0)
        return nullptr;
    return p;
}

void liberer (void* p) noexcept
{
    if (p != nullptr && arme)
        ++nombreLiberations;
    std::free (p);
}
} // namespace

namespace compteurAllocations
{
void armer() noexcept
{
    nombreAllocations = 0;
    nombreLiberations = 0;
    arme = true;
}

void desarmer() noexcept { arme = false; }
int64_t allocations() noexcept { return nombreAllocations; }
int64_t liberations() noexcept { return nombreLiberations; }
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
