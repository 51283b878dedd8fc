#include "core/engine/HorlogeLfo.h"

#include "core/engine/Rythme.h"

#include <algorithm>
#include <cmath>

void HorlogeLfo::reinitialiser() noexcept
{
    phaseDeuxCycles = 0.0;
    phaseSimple = 0.0;
    correction = 0.0;
    recalage = false;
}

void HorlogeLfo::suivreTransport (const InstantaneParametres& instantane, double tempsParMesure,
                                  const PositionTransport* transport, bool premierBloc, int n) noexcept
{
    correction = 0.0;

    if (! (instantane.sync && transport != nullptr && transport->ppqConnu && transport->enLecture
           && std::isfinite (transport->positionPpq)))
        return;

    const double cycle = tempsParCycle (instantane.note, tempsParMesure);
    const double c = transport->positionPpq / cycle;
    const double entier = std::floor (c);
    const double fraction = c - entier;

    if (premierBloc)
    {
        phaseSimple = fraction;
        phaseDeuxCycles = std::fmod (entier, 2.0) + fraction;
        if (phaseDeuxCycles < 0.0)
            phaseDeuxCycles += 2.0;
    }
    else if (! recalage)
    {
        double e = fraction - phaseSimple;
        e -= std::floor (e + 0.5);
        if (std::abs (e) > 0.01)
        {
            // A large deviation (a transport jump or loop) is closed over 150 ms along a
            // half-cosine, so the sweep bends instead of jumping.
            recalage = true;
            ecart = e;
            recalageApplique = 0.0;
            recalageCompte = 0;
            duree = std::max<int32_t> (1, (int32_t) std::lround (0.15 * frequenceEchantillonnage));
        }
        else
        {
            correction = e / n;
        }
    }
}
