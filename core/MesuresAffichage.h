#pragma once

#include <array>
#include <atomic>
#include <cstdint>

/** Metering and display data of one processor.
    Threads: written by the audio thread only, except the two peaks, which the metering
    thread takes by exchange. Scalars use sequentially consistent stores; the rings and
    their counters are single-writer words stored relaxed and read without a lock. */
struct MesuresAffichage
{
    static constexpr int tailleHistorique = 1024;
    static constexpr int tailleAnneau = 2048;

    std::atomic<double> tempo { 120.0 };
    std::atomic<double> tempsParMesure { 4.0 };
    std::atomic<bool> tempoConnu { false };
    std::atomic<double> dernierSignalMs { 0.0 };
    std::atomic<float> creteEntree { 0.0f };
    std::atomic<float> creteSortie { 0.0f };

    std::array<std::array<std::atomic<float>, tailleHistorique>, 4> historiqueVoix {};
    std::array<std::atomic<int32_t>, tailleHistorique> historiqueMode {};
    std::atomic<int32_t> indexHistorique { 0 };

    std::array<std::atomic<float>, tailleAnneau> anneauGauche {};
    std::array<std::atomic<float>, tailleAnneau> anneauDroite {};
    std::atomic<int32_t> indexAnneau { 0 };

    std::atomic<float> correlation { 1.0f };
    std::atomic<float> perteMonoDb { 0.0f };
    std::atomic<float> largeurStereo { 0.0f };
    std::atomic<float> niveauDb { -150.0f };

    /** Next value of a ring counter: at INT32_MAX it goes on at the ring size, so the
        slot sequence (count & (size - 1)) continues without a jump and never goes negative. */
    static constexpr int32_t compteSuivant (int32_t compte, int32_t taille) noexcept
    {
        return compte == INT32_MAX ? taille : compte + 1;
    }
};

/** Raises `cible` to `valeur` by compare-and-exchange; writes nothing when not greater. */
inline void maxAtomique (std::atomic<float>& cible, float valeur) noexcept
{
    auto courant = cible.load();
    while (valeur > courant && ! cible.compare_exchange_weak (courant, valeur)) {}
}
