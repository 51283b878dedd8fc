// The engine's output on what its benchmarks play, sample by sample against a reference
// rendered by the engine as it was before its loops were made faster: every mode, settled and
// automated, stereo and mono, at 44.1, 48 and 96 kHz. A faster loop must not be heard.

#include "ImagesReference.h"
#include "bench/ScenarioMoteur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace scenarioMoteur;

struct CasBanc
{
    std::string nom;
    int mode, voix;
    bool automatise, stereo;
    double frequence;
};

std::vector<CasBanc> casBanc()
{
    struct Variante { const char* nom; int mode, voix; };
    const Variante variantes[] = { { "Chorus1", 0, 1 }, { "Chorus4", 0, 4 }, { "Flanger", 1, 2 }, { "Phaser", 2, 2 },
                                   { "Doubler4", 3, 4 } };
    std::vector<CasBanc> cas;
    for (const auto& v : variantes)
        for (const bool automatise : { false, true })
            for (const bool stereo : { true, false })
                for (const double fs : { 44100.0, 48000.0, 96000.0 })
                    cas.push_back ({ std::string (v.nom) + (automatise ? "_automatise_" : "_stable_")
                                         + (stereo ? "stereo_" : "mono_") + std::to_string ((int) fs),
                                     v.mode, v.voix, automatise, stereo, fs });
    return cas;
}

/** The benchmark's run: the settling blocks, then one block settled or two automated, whose
    output (left, then right in stereo, block by block) is returned. */
std::vector<float> rendre (const CasBanc& c)
{
    MoteurModulation moteur;
    moteur.preparer (c.frequence);
    const Source source (c.frequence);
    auto s = reglages (c.mode, c.voix);

    std::vector<float> gauche ((size_t) tailleBloc), droite ((size_t) tailleBloc), sortie;
    const int mesures = c.automatise ? 2 : 1;
    for (int bloc = 0; bloc < blocsStabilisation + mesures; ++bloc)
    {
        if (c.automatise && bloc >= blocsStabilisation)
            automatiser (s, bloc - blocsStabilisation);
        source.copier (bloc, gauche.data(), droite.data());
        float* canaux[2] = { gauche.data(), c.stereo ? droite.data() : nullptr };
        moteur.traiterBloc (canaux, c.stereo ? 2 : 1, tailleBloc, s, nullptr);
        if (bloc >= blocsStabilisation)
        {
            sortie.insert (sortie.end(), gauche.begin(), gauche.end());
            if (c.stereo)
                sortie.insert (sortie.end(), droite.begin(), droite.end());
        }
    }
    return sortie;
}
} // namespace

TEST (MoteurBanc, SortieEgaleALaReference)
{
    std::vector<float> rendu;
    std::vector<size_t> debuts;
    const auto cas = casBanc();
    for (const auto& c : cas)
    {
        debuts.push_back (rendu.size());
        const auto r = rendre (c);
        rendu.insert (rendu.end(), r.begin(), r.end());
    }
    debuts.push_back (rendu.size());

    const auto fichier = dossierReferences().getChildFile ("moteur-banc.f32");
    const auto* ecrire = std::getenv ("SIRVANE_ECRIRE_REFERENCES");
    if (ecrire != nullptr && juce::String (ecrire) == "1")
    {
        fichier.deleteFile();
        ASSERT_TRUE (fichier.appendData (rendu.data(), rendu.size() * sizeof (float)));
        return;
    }

    // Raw little-endian floats, the cases in the table's order.
    juce::MemoryBlock donnees;
    ASSERT_TRUE (fichier.loadFileAsData (donnees)) << fichier.getFullPathName();
    ASSERT_EQ (donnees.getSize(), rendu.size() * sizeof (float));
    const auto* reference = static_cast<const float*> (donnees.getData());

    // Within 1e-9 of each reference sample: on float output that is the same value, unless a
    // double result lands within a part in 1e9 of a rounding boundary.
    for (size_t k = 0; k < cas.size(); ++k)
    {
        double pire = 0.0;
        size_t premier = debuts[k + 1];
        for (size_t i = debuts[k]; i < debuts[k + 1]; ++i)
        {
            const double a = rendu[i], b = reference[i];
            if (a == b)
                continue;
            const double ecart = std::abs (a - b) / std::abs (b);
            if (! (ecart <= 1.0e-9))
            {
                premier = std::min (premier, i);
                pire = std::isnan (ecart) ? ecart : std::max (pire, ecart);
            }
        }
        EXPECT_EQ (premier, debuts[k + 1]) << cas[k].nom << ": first differing sample " << premier - debuts[k]
                                           << ", largest relative difference " << pire;
    }
}
