#pragma once

#include "core/common/InstantaneParametres.h"
#include "core/engine/Balayages.h"
#include "core/engine/FormesLfo.h"
#include "core/engine/PanoramiqueVoix.h"
#include "core/engine/TablesVoix.h"
#include "editor/OutilsDessin.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

/** One curve of the movement panel: from an LFO phase in cycles (0..2 on the plot) to a
    delay in ms (Chorus, Flanger) or an all-pass frequency in Hz (Phaser). */
struct Courbe
{
    juce::Colour couleur;
    std::function<double (double)> fonction;
};

/** The swing of a chorus voice in ms around its centre (ms), for a depth 0..1 at a sample
    rate: the smooth minimum of the depth (5 ms at full depth) and 85 % of the room above
    the engine's 17-sample floor, the law the engine's chorus voices follow. */
[[nodiscard]] inline double amplitudeChorus (double centre, double profondeur, double frequence) noexcept
{
    const double seuil = 17000.0 / frequence;
    const double g = profondeur * 5.0;
    const double b = std::max (centre - seuil, 0.0) * 0.85;
    if (g <= 0.0 || b <= 0.0)
        return 0.0;
    return g * b / std::pow (std::pow (g, 8.0) + std::pow (b, 8.0), 0.125);
}

// The curve functions, each capturing its few doubles by value.

[[nodiscard]] inline std::function<double (double)> courbeChorus (double centre, double amplitude, double decalage)
{
    return [centre, amplitude, decalage] (double p) { return centre + amplitude * lfoSinus (decalage + p); };
}

[[nodiscard]] inline std::function<double (double)> courbeFlangerGauche (double profondeur)
{
    return [profondeur] (double p) { return retardFlanger (lfoTriangleDoux (p), profondeur); };
}

[[nodiscard]] inline std::function<double (double)> courbeFlangerDroite (double profondeur, double decalage)
{
    return [profondeur, decalage] (double p) { return retardFlanger (lfoTriangleDoux (decalage + p), profondeur); };
}

[[nodiscard]] inline std::function<double (double)> courbePhaserGauche (double profondeur)
{
    return [profondeur] (double p) { return frequencePhaser (lfoCosinus (p), profondeur); };
}

[[nodiscard]] inline std::function<double (double)> courbePhaserDroite (double profondeur, double decalage)
{
    return [profondeur, decalage] (double p) { return frequencePhaser (lfoCosinus (decalage + p), profondeur); };
}

/** The curves of the snapshot's mode, in the colours of the palette in use: one per chorus
    voice, or the left channel of the Flanger or the Phaser and, in stereo, its right
    channel, which runs largeur x 0.5 % of a cycle ahead. A sample rate not above 0 counts
    as 48000 Hz. Message thread (reads paletteCourante). */
[[nodiscard]] inline std::vector<Courbe> courbesMode (const InstantaneParametres& s, double frequence, bool stereo)
{
    const auto& pal = palette();
    const double profondeur = (double) s.depth / 100.0;
    std::vector<Courbe> courbes;

    if (s.mode == Mode::chorus)
    {
        const double fs = frequence > 0.0 ? frequence : 48000.0;
        const int n = std::clamp ((int) s.voix, 1, 4);   // the voice tables hold four
        for (int i = 0; i < n; ++i)
        {
            const double centre = (1.0 + variationsChorus[(size_t) i]) * (double) s.delaiChorus;
            const double amplitude = amplitudeChorus (centre, profondeur, fs);
            const double pan = stereo ? panoramiqueVoix (i, n) * (double) s.largeur / 100.0 : 0.0;
            courbes.push_back ({ couleurBipolaire (pan), courbeChorus (centre, amplitude, phasesChorus[(size_t) i]) });
        }
        return courbes;
    }

    const double decalage = (double) s.largeur * 0.5 / 100.0;
    const bool flanger = s.mode == Mode::flanger;
    courbes.push_back ({ stereo ? pal.accent : pal.neutre,
                         flanger ? courbeFlangerGauche (profondeur) : courbePhaserGauche (profondeur) });
    if (stereo)
        courbes.push_back ({ pal.accentDroite, flanger ? courbeFlangerDroite (profondeur, decalage)
                                                       : courbePhaserDroite (profondeur, decalage) });
    return courbes;
}
