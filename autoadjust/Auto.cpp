#include "autoadjust/Auto.h"

#include "core/common/Parametres.h"
#include "core/common/Utf8.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

namespace vantrel::autoreglage
{
namespace
{

constexpr int periodeMs = 100;
constexpr double dureeMaxEcouteS = 25.0;
constexpr float seuilAudible = 0.001f;   // -60 dBFS: quiet passages and a stopped transport are skipped

const char* const pasPret = "le plugin n'est pas encore prêt : relance la lecture";
const char* const rienEntendu = "je n'ai rien entendu : lance la lecture d'un passage où ta piste joue, "
                                "puis clique sur Auto";
const char* const calculEchoue = "le calcul a échoué";

// Six seconds of samples at this rate; 0 for a rate that is not above 0 (NaN included) or
// whose six seconds exceed an int, so no host value sizes the capture but a real one.
int capaciteCapture (double frequence) noexcept
{
    const double echantillons = std::ceil (frequence * 6.0);
    if (! (echantillons > 0.0 && echantillons <= (double) std::numeric_limits<int>::max()))
        return 0;
    return (int) echantillons;
}
} // namespace

Auto::~Auto()
{
    stopTimer();
    // a running analysis is waited for, never cancelled
    if (fil.joinable())
        fil.join();
}

void Auto::preparer (int canaux, double frequenceEchantillonnage)
{
    const std::lock_guard<std::mutex> garde (verrou);
    const int taille = capaciteCapture (frequenceEchantillonnage);
    // a rate that sizes nothing counts as 0, so the analysis is never given NaN or a sign
    const double retenue = taille > 0 ? frequenceEchantillonnage : 0.0;
    const bool autreForme = canaux != capture.getNumChannels() || taille != capture.getNumSamples();
    if (std::abs (retenue - frequenceCapture) > 0.5 || autreForme)
    {
        ecouteArmee.store (false);
        if (autreForme)
            capture.setSize (canaux, taille, false, false, false);
        frequenceCapture = retenue;
        compteEcrits.store (0);
    }
}

void Auto::definirAnalyse (Analyse fonction)
{
    analyse = std::move (fonction);
}

void Auto::demarrer()
{
    // the worker owns copie until the timer has joined it
    if (etatCourant.load() == (int) EtatAuto::calcul)
        return;

    if (capacite() == 0 || ! analyse)
    {
        echouer (utf8 (pasPret));
        return;
    }

    compteEcrits.store (0);
    definirMessage ({});
    debutMs = horloge();
    etatCourant.store ((int) EtatAuto::ecoute);
    ecouteArmee.store (true, std::memory_order_release);   // last, so no block appends to a stale count
    startTimer (periodeMs);
}

void Auto::arreter()
{
    ecouteArmee.exchange (false);
    etatCourant.store ((int) EtatAuto::repos);
    stopTimer();
    definirMessage (utf8 ("Auto arrêté."));
}

void Auto::annuler()
{
    appliquerValeurs (annulation);
    annulation.clear();
    etatCourant.store ((int) EtatAuto::repos);
    definirMessage (utf8 ("Réglages d'avant l'Auto remis."));
}

void Auto::capturerBloc (const juce::AudioBuffer<float>& bloc) noexcept
{
    if (! ecouteArmee.load (std::memory_order_acquire))
        return;

    const int n = bloc.getNumSamples();
    const int canauxBloc = bloc.getNumChannels();
    const int deja = compteEcrits.load (std::memory_order_relaxed);   // only this thread moves it while armed
    const int place = capture.getNumSamples() - deja;
    if (n <= 0 || place <= 0 || canauxBloc <= 0)
        return;

    float crete = 0.0f;
    for (int c = 0; c < canauxBloc; ++c)
        crete = std::max (crete, bloc.getMagnitude (c, 0, n));
    if (crete < seuilAudible)
        return;

    const int k = std::min (n, place);
    for (int i = 0; i < capture.getNumChannels(); ++i)
    {
        const float* source = bloc.getReadPointer (std::min (i, canauxBloc - 1));
        std::copy (source, source + k, capture.getWritePointer (i) + deja);
    }
    compteEcrits.store (deja + k, std::memory_order_release);   // after the samples
    if (deja + k >= capture.getNumSamples())
        ecouteArmee.exchange (false);
}

void Auto::timerCallback()
{
    switch ((EtatAuto) etatCourant.load())
    {
        case EtatAuto::ecoute: finirEcoute(); break;
        case EtatAuto::calcul: finirCalcul(); break;
        case EtatAuto::repos:
        case EtatAuto::applique:
        case EtatAuto::echec: stopTimer(); break;
    }
}

void Auto::finirEcoute()
{
    double frequenceAnalyse = 0.0;
    {
        // the host may re-size the capture from another thread while this tick reads it
        const std::lock_guard<std::mutex> garde (verrou);
        const int capacite = capture.getNumSamples();
        const double secondes = (horloge() - debutMs) / 1000.0;
        if (compteEcrits.load (std::memory_order_acquire) < capacite && secondes < dureeMaxEcouteS)
            return;

        ecouteArmee.exchange (false);
        const int n = std::min (compteEcrits.load (std::memory_order_acquire), capacite);
        if (n >= (int) (2.0 * frequenceCapture))
        {
            etatCourant.store ((int) EtatAuto::calcul);
            // capture.getReadPointer leaves the buffer's flags alone: the audio thread owns them
            copie.setSize (capture.getNumChannels(), n, false, false, true);
            for (int c = 0; c < capture.getNumChannels(); ++c)
                std::copy (capture.getReadPointer (c), capture.getReadPointer (c) + n, copie.getWritePointer (c));
            frequenceAnalyse = frequenceCapture;
        }
    }

    if (etatCourant.load() != (int) EtatAuto::calcul)
    {
        echouer (utf8 (rienEntendu));
        return;
    }

    if (fil.joinable())
        fil.join();
    try
    {
        fil = std::thread ([this, frequenceAnalyse] { calculer (frequenceAnalyse); });
    }
    catch (const std::system_error&)
    {
        // no thread could be started: report it as a failed analysis, the state is not left in calcul
        echouer (utf8 (calculEchoue));
    }
}

void Auto::finirCalcul()
{
    if (! calculTermine.load (std::memory_order_acquire))
        return;
    if (fil.joinable())
        fil.join();
    calculTermine.store (false);

    if (resultat.erreur.isNotEmpty())
    {
        echouer (resultat.erreur);
        return;
    }

    // the values the result replaces, as they are now (host automation included)
    annulation.clear();
    if (arbreCible != nullptr)
        for (const auto& v : resultat.valeurs)
            if (auto* parametre = arbreCible->getParameter (v.parametre))
            {
                const auto& plage = parametre->getNormalisableRange();
                const float normalise = juce::jlimit (0.0f, 1.0f, parametre->getValue());
                annulation.push_back ({ v.parametre, plage.snapToLegalValue (plage.convertFrom0to1 (normalise)) });
            }

    appliquerValeurs (resultat.valeurs);
    definirMessage (resultat.message);
    etatCourant.store ((int) EtatAuto::applique);
    stopTimer();
}

void Auto::calculer (double frequenceAnalyse)
{
    Resultat sortie;
    auto raisonEchec = utf8 (calculEchoue);   // made before, so a failed allocation can still be reported
    try
    {
        sortie = analyse (copie, frequenceAnalyse);
    }
    catch (...)
    {
        // whatever the analysis throws (memory, an empty function) ends the run as a failure
        sortie = Resultat();
        sortie.erreur = std::move (raisonEchec);
    }
    resultat = std::move (sortie);
    calculTermine.store (true, std::memory_order_release);
}

void Auto::appliquerValeurs (const std::vector<ValeurParametre>& valeurs)
{
    if (arbreCible == nullptr)
        return;
    for (const auto& v : valeurs)
        reglerValeurPlaine (*arbreCible, v.parametre, v.valeur);
}

void Auto::echouer (const juce::String& raison)
{
    ecouteArmee.exchange (false);
    definirMessage ("Auto : " + raison + ".");
    etatCourant.store ((int) EtatAuto::echec);
    stopTimer();
}

void Auto::definirMessage (const juce::String& texte)
{
    const std::lock_guard<std::mutex> garde (verrou);
    message = texte;
}

juce::String Auto::copierMessage() const
{
    // held only for a reference-counted copy, never while painting
    const std::lock_guard<std::mutex> garde (verrou);
    return message;
}

double Auto::frequence() const
{
    const std::lock_guard<std::mutex> garde (verrou);
    return frequenceCapture;
}

int Auto::capacite() const
{
    // the host may re-size the capture on another thread; the lock is never held long
    const std::lock_guard<std::mutex> garde (verrou);
    return capture.getNumSamples();
}
} // namespace vantrel::autoreglage
