// The audio thread's road through one host block: capture, host position, snapshot,
// engine in metering periods, meters and display rings. No allocation, no lock.
#include "core/ModulationProcessor.h"

#include <cmath>

namespace
{
// A bus that reports zero input channels still counts as one, and a wider bus has only its first
// two channels processed.
int canauxPrincipaux (const juce::AudioProcessor& p)
{
    return juce::jlimit (1, 2, p.getMainBusNumInputChannels());
}
} // namespace

bool ModulationProcessor::preparerBloc (juce::AudioBuffer<float>& tampon, int canaux)
{
    // Extra channels are cleared before the checks below, so they come back silent even when the
    // block is then rejected.
    for (int c = canaux; c < tampon.getNumChannels(); ++c)
        tampon.clear (c, 0, tampon.getNumSamples());

    // An empty block, or one with fewer channels than the bus reports, skips capture, metering and
    // the engine.
    if (tampon.getNumSamples() <= 0 || tampon.getNumChannels() < canaux)
        return false;

    // Capture runs before the engine writes into the buffer, so it records the unprocessed input.
    reglage.capturerBloc (tampon);
    return true;
}

void ModulationProcessor::processBlock (juce::AudioBuffer<float>& tampon, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals sansDenormaux;
    const int canaux = canauxPrincipaux (*this);
    if (! preparerBloc (tampon, canaux))
        return;

    // The input peak over all processed channels. Anything above 0.001 (-60 dBFS) stamps the
    // last-signal time, and the metering thread stops sending one second after that stamp.
    float crete = 0.0f;
    for (int c = 0; c < canaux; ++c)
        crete = juce::jmax (crete, tampon.getMagnitude (c, 0, tampon.getNumSamples()));
    if (crete > 0.001f)
        mesures.dernierSignalMs.store (juce::Time::getMillisecondCounterHiRes());
    // maxAtomique keeps the highest peak until the metering thread takes and zeroes it.
    maxAtomique (mesures.creteEntree, crete);

    PositionTransport transport;
    // Without a play head or a position, the transport stays default: position unknown and not
    // playing.
    if (auto* tete = getPlayHead())
    {
        if (const auto position = tete->getPosition())
        {
            transport.ppqConnu = true;
            transport.enLecture = position->getIsPlaying() || position->getIsRecording();

            // Only a finite tempo above 1 BPM is stored. Otherwise the last stored tempo and its
            // known flag stay as they were.
            if (const auto bpm = position->getBpm(); bpm.hasValue() && *bpm > 1.0 && std::isfinite (*bpm))
            {
                mesures.tempo.store (*bpm);
                mesures.tempoConnu.store (true);
            }

            if (const auto ppq = position->getPpqPosition())
                transport.positionPpq = *ppq;
            else
                transport.ppqConnu = false;

            // Bar length in quarter notes is 4 × numerator / denominator, so 6/8 gives 3.0 and 7/4
            // gives 7.0. The result is clamped to 0.5..32 and kept across blocks when the host
            // sends no signature.
            if (const auto signature = position->getTimeSignature();
                signature.hasValue() && signature->numerator > 0 && signature->denominator > 0)
                mesures.tempsParMesure.store (juce::jlimit (0.5, 32.0, 4.0 * signature->numerator
                                                                          / (double) signature->denominator));
        }
    }
    transport.tempsParMesure = mesures.tempsParMesure.load();

    traiterEtMesurer (tampon, canaux, prendreInstantane(), transport);
}

void ModulationProcessor::processBlockBypassed (juce::AudioBuffer<float>& tampon, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals sansDenormaux;
    const int canaux = canauxPrincipaux (*this);
    if (! preparerBloc (tampon, canaux))
        return;

    // The engine keeps running so its lines stay current; mix and gain glide to dry.
    auto instantane = prendreInstantane();
    instantane.mix = 0.0f;
    instantane.sortie = 0.0f;
    traiterEtMesurer (tampon, canaux, instantane, PositionTransport {});
}

void ModulationProcessor::traiterEtMesurer (juce::AudioBuffer<float>& tampon, int canaux,
                                            const InstantaneParametres& instantane,
                                            const PositionTransport& transport)
{
    const int n = tampon.getNumSamples();
    float* gauche = tampon.getWritePointer (0);
    float* droite = canaux >= 2 ? tampon.getWritePointer (1) : nullptr;
    // Quarter notes advanced per sample, used to move the position to each piece's start. At 120
    // BPM and 48 kHz this is 2 / 48000 ≈ 4.17e-5. The jmax keeps a zero sample rate from dividing
    // by zero.
    const double noiresParEchantillon = instantane.tempo / 60.0 / juce::jmax (getSampleRate(), 1.0);

    float creteSortie = 0.0f;
    double sommeLL = 0.0, sommeRR = 0.0, sommeLR = 0.0;
    int trames = 0;

    for (int debut = 0; debut < n;)
    {
        // Pieces end at metering-period boundaries, and compteurPeriode persists across blocks. If
        // the current period needs 700 more samples, a 1024-sample block runs as 700 then 324
        // (given a period of at least 324), and the first piece closes the period.
        const int m = juce::jmin (periodeMesure - compteurPeriode, n - debut);

        auto transportPiece = transport;
        // Each piece receives the transport position of its own first sample.
        transportPiece.positionPpq += debut * noiresParEchantillon;
        float* pointeurs[2] = { gauche + debut, droite != nullptr ? droite + debut : nullptr };
        moteurModulation.traiterBloc (pointeurs, canaux, m, instantane, &transportPiece);

        for (int i = debut; i < debut + m; ++i)
        {
            const float l = gauche[i];
            const float r = droite != nullptr ? droite[i] : l;
            // Non-finite frames are left out of the peak, the sums and the display rings, so a
            // single NaN cannot poison a whole period.
            if (! std::isfinite (l) || ! std::isfinite (r))
                continue;

            creteSortie = juce::jmax (creteSortie, std::abs (l), std::abs (r));
            sommeLL += (double) l * l;
            sommeRR += (double) r * r;
            sommeLR += (double) l * r;
            ++trames;

            // Only every second frame reaches the display rings. The mask requires tailleAnneau to
            // be a power of two.
            if ((++compteurEchantillons & 1u) == 0)
            {
                const auto compte = mesures.indexAnneau.load (std::memory_order_relaxed);
                const auto case_ = (size_t) (compte & (MesuresAffichage::tailleAnneau - 1));
                mesures.anneauGauche[case_].store (l, std::memory_order_relaxed);
                mesures.anneauDroite[case_].store (r, std::memory_order_relaxed);
                mesures.indexAnneau.store (MesuresAffichage::compteSuivant (compte, MesuresAffichage::tailleAnneau),
                                           std::memory_order_relaxed);
            }
        }

        compteurPeriode += m;
        if (compteurPeriode >= periodeMesure)
        {
            terminerPeriode (canaux, indice (instantane.mode), sommeLL, sommeRR, sommeLR, trames);
            sommeLL = sommeRR = sommeLR = 0.0;
            trames = 0;
        }
        debut += m;
    }

    maxAtomique (mesures.creteSortie, creteSortie);
}

// Closes one metering period. It records the four voice displays and the mode into the history
// ring, then smooths the period's mean powers and derives correlation, mono loss, width and level
// from them.
void ModulationProcessor::terminerPeriode (int canaux, int mode, double sommeLL, double sommeRR, double sommeLR,
                                           int trames)
{
    const auto compte = mesures.indexHistorique.load (std::memory_order_relaxed);
    const auto case_ = (size_t) (compte & (MesuresAffichage::tailleHistorique - 1));
    for (size_t v = 0; v < 4; ++v)
        mesures.historiqueVoix[v][case_].store (moteurModulation.affichageVoix[v].load (std::memory_order_relaxed),
                                                std::memory_order_relaxed);
    mesures.historiqueMode[case_].store (mode, std::memory_order_relaxed);
    mesures.indexHistorique.store (MesuresAffichage::compteSuivant (compte, MesuresAffichage::tailleHistorique),
                                   std::memory_order_relaxed);
    compteurPeriode = 0;

    // A period with no finite frames leaves the averages untouched instead of dividing by zero.
    if (trames > 0)
    {
        // One-pole smoothing: each period moves every average the coefLissageMesure fraction of
        // the way toward that period's mean square or cross product.
        moyenneGauche += (sommeLL / trames - moyenneGauche) * coefLissageMesure;
        moyenneDroite += (sommeRR / trames - moyenneDroite) * coefLissageMesure;
        moyenneCroisee += (sommeLR / trames - moyenneCroisee) * coefLissageMesure;
    }

    const double ll = moyenneGauche, rr = moyenneDroite, lr = moyenneCroisee, s = ll + rr;
    double correlation = 1.0, perteMono = 0.0, largeur = 0.0;
    // Mono input, or a summed power below 1e-14, keeps the neutral readings: correlation 1, no
    // mono loss and zero width.
    if (canaux >= 2 && s >= 1.0e-14)
    {
        correlation = juce::jlimit (-1.0, 1.0, lr / std::sqrt (juce::jmax (ll * rr, 1.0e-30)));
        // Mid and side powers, (LL + RR ± 2LR) / 4, floored at 0 so rounding cannot make them
        // negative.
        const double milieu = juce::jmax (2.0 * lr + s, 0.0) / 4.0;
        const double cote = juce::jmax (s - 2.0 * lr, 0.0) / 4.0;
        // Mid power compared with the mean channel power s/2. Identical channels give 0 dB,
        // uncorrelated equal ones give 10·log10(0.5) ≈ -3 dB, and opposite phase hits the -60 dB
        // floor.
        perteMono = juce::jmax (10.0 * std::log10 (juce::jmax (milieu / (s / 2.0), 1.0e-30)), -60.0);
        // Side-to-mid amplitude ratio: identical channels give 0 and uncorrelated equal ones give
        // 1, capped at 9.99.
        largeur = juce::jmin (std::sqrt (cote / juce::jmax (milieu, 1.0e-30)), 9.99);
    }
    mesures.correlation.store ((float) correlation);
    mesures.perteMonoDb.store ((float) perteMono);
    mesures.largeurStereo.store ((float) largeur);
    // Mean channel power in dB, floored at 10·log10(1e-15) = -150 dB.
    mesures.niveauDb.store ((float) (10.0 * std::log10 (juce::jmax (s / 2.0, 1.0e-15))));
}
