#pragma once

#include <cstdint>

/** The settings of one block, frozen from the fifteen parameters and the host tempo.
    A plain record copied by value; built by ModulationProcessor::prendreInstantane. */
struct InstantaneParametres
{
    int32_t mode = 0;            // 0 Chorus, 1 Flanger, 2 Phaser, 3 Doubler
    bool sync = false;           // LFO locked to the host tempo
    float rate = 0.8f;           // free LFO rate, Hz
    int32_t note = 7;            // sync division, 0 "1/16" .. 10 "4 bars"
    double tempo = 120.0;        // BPM
    float depth = 50.0f;         // %
    float feedback = 50.0f;      // %, -95..95
    int32_t voix = 2;            // 1..4
    float detune = 12.0f;        // cents
    float delaiChorus = 10.0f;   // ms
    float delaiDoubler = 22.0f;  // ms
    float largeur = 100.0f;      // %
    float coupeHaut = 12000.0f;  // Hz
    float coupeBas = 80.0f;      // Hz
    float mix = 50.0f;           // %
    float sortie = 0.0f;         // dB
};

/** What the engine receives of the host's transport for one piece of a block. */
struct PositionTransport
{
    bool ppqConnu = false;          // the host gave a position in quarter notes
    bool enLecture = false;         // playing or recording
    double positionPpq = 0.0;       // quarter notes at the piece's first sample
    double tempsParMesure = 4.0;    // quarter notes per bar
};
