#include "core/engine/GardeNiveau.h"

#include <iterator>

namespace
{
double coefficientUnPole (double frequence, double temps) noexcept
{
    return 1.0 - std::exp (-1.0 / (frequence * temps));
}
} // namespace

void GardeNiveau::preparer (double frequence) noexcept
{
    coefAttaqueSource = coefficientUnPole (frequence, 0.002);
    coefAttaqueEffet = coefficientUnPole (frequence, 0.0005);
    coefRelacheSource = coefficientUnPole (frequence, 0.4);
    coefRelacheEffet = coefficientUnPole (frequence, 0.05);
    coefBaisseGain = coefficientUnPole (frequence, 0.002);
    coefHausseGain = coefficientUnPole (frequence, 0.15);
}

void GardeNiveau::vider() noexcept
{
    std::fill (std::begin (enveloppesSource), std::end (enveloppesSource), 0.0);
    std::fill (std::begin (enveloppesEffet), std::end (enveloppesEffet), 0.0);
    for (auto& d : detecteurs)
        d = {};
    std::fill (std::begin (gains), std::end (gains), 1.0);
}

void GardeNiveau::entrerMode (Mode mode) noexcept
{
    const int m = indice (mode);
    if (mode == Mode::chorus || mode == Mode::doubler)
    {
        enveloppesSource[m] = 0.0;
        enveloppesEffet[m] = 0.0;
        gains[m] = 1.0;
        return;
    }

    detecteurs[m] = detecteurs[0];
    enveloppesEffet[m] = enveloppesSource[m];
    gains[m] = 1.0;
}
