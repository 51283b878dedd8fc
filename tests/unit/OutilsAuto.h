#pragma once

#include "autoadjust/Auto.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

/** Feeds samples of sound to the capture in host-sized blocks, as the audio thread does. */
inline void jouerSon (vantrel::autoreglage::Auto& reglage, int echantillons)
{
    juce::AudioBuffer<float> bloc (2, 480);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < bloc.getNumSamples(); ++i)
            bloc.setSample (c, i, 0.3f * std::sin (0.05f * (float) i));
    for (int fait = 0; fait < echantillons; fait += bloc.getNumSamples())
    {
        juce::AudioBuffer<float> morceau (bloc.getArrayOfWritePointers(), 2,
                                          juce::jmin (bloc.getNumSamples(), echantillons - fait));
        reglage.capturerBloc (morceau);
    }
}

/** Takes a controller through its own operations into each state the AUTO button shows, as
    the clicks and the track's sound would: no field is set by hand. It installs an analysis
    that waits, so a state of analysis lasts until `appliquer` (or the pilot's end) lets it
    go; message thread. Declare it after the controller's owner, so it ends first. */
class PiloteAuto
{
public:
    using Auto = vantrel::autoreglage::Auto;
    using EtatAuto = vantrel::autoreglage::EtatAuto;

    explicit PiloteAuto (Auto& a) : reglage (a), attente (std::make_shared<Attente>())
    {
        reglage.definirAnalyse ([attente = attente] (const juce::AudioBuffer<float>&, double) {
            std::unique_lock<std::mutex> garde (attente->verrou);
            // bounded: a test that forgets the pilot waits ten seconds, never for ever
            attente->signal.wait_for (garde, std::chrono::seconds (10), [&] { return attente->libre; });
            vantrel::autoreglage::Resultat r;
            r.message = attente->message;
            return r;
        });
    }

    ~PiloteAuto() { liberer ({}); }

    /** Listening with `echantillons` samples recorded since the start; the capture is sized
        for 48 kHz stereo when the host has not sized it. */
    void ecouter (int echantillons)
    {
        reposer();
        if (reglage.capacite() == 0)
            reglage.preparer (2, 48000.0);
        reglage.demarrer();
        jouerSon (reglage, echantillons);
    }

    /** Analysing: the capture full, then the controller's tick. */
    void calculer()
    {
        if (reglage.etat() == EtatAuto::calcul)
            return;
        ecouter (0);
        {
            const std::lock_guard<std::mutex> garde (attente->verrou);
            attente->libre = false;
        }
        jouerSon (reglage, reglage.capacite());
        reglage.timerCallback();
    }

    /** The analysis ended: no value changed, this status shown. */
    void appliquer (const juce::String& message)
    {
        calculer();
        liberer (message);
        for (int i = 0; i < 5000 && reglage.etat() == EtatAuto::calcul; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            reglage.timerCallback();
        }
    }

    /** Failed with this reason, from a state that is not an analysis. */
    void echouer (const juce::String& raison)
    {
        if (reglage.etat() == EtatAuto::calcul)
            appliquer ({});
        reglage.echouer (raison);
    }

    /** Idle: listening stopped, an analysis applied and undone, or a failure left. */
    void reposer()
    {
        switch (reglage.etat())
        {
            case EtatAuto::repos: return;
            case EtatAuto::calcul: appliquer ({}); reglage.annuler(); return;
            case EtatAuto::applique: reglage.annuler(); return;
            case EtatAuto::ecoute: reglage.arreter(); return;
            case EtatAuto::echec: break;
        }
        if (reglage.capacite() == 0)
            reglage.preparer (2, 48000.0);
        reglage.demarrer();
        reglage.arreter();
    }

    /** Into `etat`, through the operations above; listening with `echantillons` recorded.
        A failure reads "Auto : échec." until the caller sets its own status. */
    void amener (EtatAuto etat, int echantillons = 0)
    {
        switch (etat)
        {
            case EtatAuto::repos: reposer(); break;
            case EtatAuto::ecoute: ecouter (echantillons); break;
            case EtatAuto::calcul: calculer(); break;
            case EtatAuto::applique: if (reglage.etat() != etat) appliquer ({}); break;
            case EtatAuto::echec: echouer (juce::String::fromUTF8 ("échec")); break;
        }
    }

private:
    struct Attente
    {
        std::mutex verrou;
        std::condition_variable signal;
        bool libre = false;
        juce::String message;
    };

    void liberer (const juce::String& message)
    {
        {
            const std::lock_guard<std::mutex> garde (attente->verrou);
            attente->libre = true;
            attente->message = message;
        }
        attente->signal.notify_all();
    }

    Auto& reglage;
    std::shared_ptr<Attente> attente;
};
