#pragma once

// Streams a host may hand the component for its state, as the interface allows them to
// behave: reads that give fewer bytes than asked, fail part-way or report more than they
// copied; writes that store fewer bytes than given, or none, or fail.
#include "HoteBrut.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ibstream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <algorithm>
#include <limits>

namespace brut
{
/** A stream's seek within `taille` bytes, as IBStream's. */
inline tresult deplacer (int64& position, int64 taille, int64 decalage, int32 origine, int64* resultat)
{
    const auto base = origine == IBStream::kIBSeekSet ? 0 : origine == IBStream::kIBSeekCur ? position : taille;
    if (origine < IBStream::kIBSeekSet || origine > IBStream::kIBSeekEnd || base + decalage < 0 || base + decalage > taille)
        return kInvalidArgument;
    position = base + decalage;
    if (resultat != nullptr)
        *resultat = position;
    return kResultTrue;
}

inline tresult dire (int64 position, int64* ici)
{
    if (ici == nullptr)
        return kInvalidArgument;
    *ici = position;
    return kResultTrue;
}

/** A saved state to read. Whether it answers ISizeableStream and with which size, how many
    bytes a read gives at most, after how many bytes every read fails, and which count a read
    reports are the host's; the bytes copied are always within the state and the buffer. The caller owns the
    first reference: after a call the count is back to 1 unless the plug-in kept one. */
class FluxLecture : public IBStream, public ISizeableStream
{
public:
    struct Comportement
    {
        bool dimensionne = true;                  // answers ISizeableStream with the state's size
        int32 parLecture = 0;                     // bytes given at most per read, 0: as many as asked
        int64 echecApres = -1;                    // reads fail once so many bytes are given, -1: never
        int64 (*declarer) (int32 demande, int32 copies) = nullptr;   // the count reported, null: the true one
        int64 tailleAnnoncee = -1;                // the size getStreamSize reports, -1: the state's
    };

    FluxLecture (const juce::MemoryBlock& etat, Comportement c) : octets (etat), comportement (c) {}

    tresult PLUGIN_API queryInterface (const TUID demande, void** obj) override
    {
        if (memeIid (demande, FUnknown_iid) || memeIid (demande, IBStream_iid))
            *obj = static_cast<IBStream*> (this);
        else if (comportement.dimensionne && memeIid (demande, ISizeableStream_iid))
            *obj = static_cast<ISizeableStream*> (this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }

    uint32 PLUGIN_API addRef() override { return (uint32) ++references; }
    uint32 PLUGIN_API release() override { return (uint32) --references; }

    tresult PLUGIN_API read (void* tampon, int32 demande, int32* lus) override
    {
        if (lus != nullptr)
            *lus = 0;
        if (tampon == nullptr || demande < 0)
            return kInvalidArgument;
        if (comportement.echecApres >= 0 && position >= comportement.echecApres)
            return kResultFalse;

        auto n = std::min ((int64) demande, taille() - position);
        if (comportement.parLecture > 0)
            n = std::min (n, (int64) comportement.parLecture);
        if (comportement.echecApres >= 0)
            n = std::min (n, comportement.echecApres - position);
        if (n > 0)
            std::memcpy (tampon, octets.begin() + position, (size_t) n);
        position += n;

        if (lus != nullptr)
            *lus = comportement.declarer == nullptr
                       ? (int32) n
                       : (int32) juce::jlimit ((int64) std::numeric_limits<int32>::min(),
                                               (int64) std::numeric_limits<int32>::max(),
                                               comportement.declarer (demande, (int32) n));
        return kResultOk;
    }

    tresult PLUGIN_API write (void*, int32, int32* ecrits) override
    {
        if (ecrits != nullptr)
            *ecrits = 0;
        return kResultFalse;
    }

    tresult PLUGIN_API seek (int64 decalage, int32 origine, int64* resultat) override
    {
        return deplacer (position, taille(), decalage, origine, resultat);
    }

    tresult PLUGIN_API tell (int64* ici) override { return dire (position, ici); }

    tresult PLUGIN_API getStreamSize (int64& t) override
    {
        t = comportement.tailleAnnoncee >= 0 ? comportement.tailleAnnoncee : taille();
        return kResultTrue;
    }

    tresult PLUGIN_API setStreamSize (int64) override { return kNotImplemented; }

    std::atomic<int> references { 1 };

private:
    int64 taille() const { return (int64) octets.getSize(); }

    const juce::MemoryBlock octets;
    const Comportement comportement;
    int64 position = 0;
};

//==============================================================================
/** Where the component writes its state: each write stores `garder (given)` bytes at most
    and reports how many it stored; `echec`: every write fails and stores nothing. The caller
    owns the first reference, as for FluxLecture. */
class FluxEcriture : public ObjetHote<IBStream>
{
public:
    FluxEcriture (int32 (*garder) (int32 donnes), bool echec = false)
        : ObjetHote (IBStream_iid), garde (garder), echoue (echec)
    {
    }

    tresult PLUGIN_API read (void*, int32, int32* lus) override
    {
        if (lus != nullptr)
            *lus = 0;
        return kResultFalse;
    }

    tresult PLUGIN_API write (void* tampon, int32 donnes, int32* ecrits) override
    {
        if (ecrits != nullptr)
            *ecrits = 0;
        if (echoue)
            return kResultFalse;
        if (tampon == nullptr || donnes < 0)
            return kInvalidArgument;

        const auto n = garde == nullptr ? donnes : juce::jlimit (0, donnes, garde (donnes));
        if (n > 0)
        {
            if (position + n > (int64) contenu.getSize())
                contenu.setSize ((size_t) (position + n));
            std::memcpy (static_cast<char*> (contenu.getData()) + position, tampon, (size_t) n);
            position += n;
        }
        if (ecrits != nullptr)
            *ecrits = n;
        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 decalage, int32 origine, int64* resultat) override
    {
        return deplacer (position, (int64) contenu.getSize(), decalage, origine, resultat);
    }

    tresult PLUGIN_API tell (int64* ici) override { return dire (position, ici); }

    juce::MemoryBlock contenu;

private:
    int32 (*const garde) (int32);
    const bool echoue;
    int64 position = 0;
};
} // namespace brut
