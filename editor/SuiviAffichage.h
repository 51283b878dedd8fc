#pragma once

#include "core/common/InstantaneParametres.h"

/** True when a setting that the display shows differs between two snapshots: mode, sync,
    note, voices, rate, depth, feedback, detune, both delays, width and tempo, each compared
    exactly (a NaN always differs). The cuts, the mix and the output are not shown there. */
[[nodiscard]] inline bool reglagesAffichesDifferents (const InstantaneParametres& a,
                                                      const InstantaneParametres& b) noexcept
{
    return a.mode != b.mode || a.sync != b.sync || a.note != b.note || a.voix != b.voix
           || ! (a.rate == b.rate) || ! (a.depth == b.depth) || ! (a.feedback == b.feedback)
           || ! (a.detune == b.detune) || ! (a.delaiChorus == b.delaiChorus)
           || ! (a.delaiDoubler == b.delaiDoubler) || ! (a.largeur == b.largeur) || ! (a.tempo == b.tempo);
}
