#pragma once

#include "core/common/Mode.h"
#include "core/common/TableParametres.h"

#include <cstdint>

/** The settings of one block, frozen from the fifteen parameters and the host tempo.
    A plain record copied by value; built by ModulationProcessor::prendreInstantane. */
struct InstantaneParametres
{
    Mode mode = modeDIndice ((int) defautParametre (pMode));
    bool sync = defautParametre (pSync) > 0.5f;           // LFO locked to the host tempo
    float rate = defautParametre (pRate);                 // free LFO rate, Hz
    int32_t note = (int32_t) defautParametre (pNote);     // sync division, 0 "1/16" .. 10 "4 bars"
    double tempo = 120.0;                                 // BPM
    float depth = defautParametre (pDepth);               // %
    float feedback = defautParametre (pFeedback);         // %, -95..95
    int32_t voix = (int32_t) defautParametre (pVoix);     // 1..4
    float detune = defautParametre (pDetune);             // cents
    float delaiChorus = defautParametre (pDelaiChorus);   // ms
    float delaiDoubler = defautParametre (pDelaiDoubler); // ms
    float largeur = defautParametre (pLargeur);           // %
    float coupeHaut = defautParametre (pCoupeHaut);       // Hz
    float coupeBas = defautParametre (pCoupeBas);         // Hz
    float mix = defautParametre (pMix);                   // %
    float sortie = defautParametre (pSortie);             // dB
};

/** What the engine receives of the host's transport for one piece of a block. */
struct PositionTransport
{
    bool ppqConnu = false;          // the host gave a position in quarter notes
    bool enLecture = false;         // playing or recording
    double positionPpq = 0.0;       // quarter notes at the piece's first sample
    double tempsParMesure = 4.0;    // quarter notes per bar
};
