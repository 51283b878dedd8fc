#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

/** The JSON text form of the instance network: one line, members in insertion order,
    ": " after keys, ", " between elements, raw UTF-8, at most 15 decimals.
    Everything here is pure and may be called from any thread. */
namespace vantrel::reseau
{
/** Deepest nesting of arrays and objects that a received message may have; real
    messages use three levels, and the framework's parser recurses once per level. */
inline constexpr int profondeurMaxJson = 64;

/** Writes a double as the network does, into tampon (no terminator); returns the length.
    Integral values between 1e-5 and 1e6 keep one decimal (120.0), others take 15 decimals
    without trailing zeros (0.5); magnitudes of 1e6 or more, or 1e-5 or less, use the shortest
    exponent form (1.0e6, 1.0e-6); zero, negative zero included, is 0.0; infinities and NaN
    are null. */
[[nodiscard]] inline int ecrireNombreJson (double x, char (&tampon)[40]) noexcept
{
    if (! std::isfinite (x))
    {
        std::memcpy (tampon, "null", 4);
        return 4;
    }

    // -0.0 compares equal to zero; the leader gets one form of zero
    if (x == 0.0)
    {
        std::memcpy (tampon, "0.0", 3);
        return 3;
    }

    char* const debut = tampon;
    char* const fin = tampon + sizeof (tampon);
    const double a = std::abs (x);
    const bool exposant = a >= 1.0e6 || a <= 1.0e-5;

    if (! exposant && std::floor (x) == x)
        return (int) (std::to_chars (debut, fin, x, std::chars_format::fixed, 1).ptr - debut);

    const auto r = std::to_chars (debut, fin, x, exposant ? std::chars_format::scientific
                                                          : std::chars_format::fixed, 15);
    char* e = std::find (debut, r.ptr, 'e');

    // Trailing zeros of the decimals go, but one digit stays after the point.
    char* finMantisse = e;
    while (finMantisse - 2 > debut && finMantisse[-1] == '0' && finMantisse[-2] != '.')
        --finMantisse;

    if (e == r.ptr)
        return (int) (finMantisse - debut);

    // Exponent: no plus sign, no leading zeros (it is never 0 here, zero having gone above).
    const bool negatif = e[1] == '-';
    const char* chiffres = e + 2;
    while (chiffres < r.ptr - 1 && *chiffres == '0')
        ++chiffres;

    char* sortie = finMantisse;
    *sortie++ = 'e';
    if (negatif)
        *sortie++ = '-';
    while (chiffres < r.ptr)
        *sortie++ = *chiffres++;
    return (int) (sortie - debut);
}

/** The value's JSON text on one line. Void, undefined, methods and objects that are not
    DynamicObjects are written null. */
juce::String texteJson (const juce::var& valeur);

/** True when the bytes are well-formed UTF-8 holding exactly one JSON value under
    RFC 8259, nested at most profondeurMaxJson deep, with no integer literal too long for
    64 bits. Never reads outside the given bytes. */
bool estJsonValide (const char* texte, size_t taille) noexcept;

/** The framework's number reader overflows (undefined, and the exponent wraps: 7e4294967297
    is read as 70) on an exponent beyond an int, and on more than 18 digits before a number's
    point or exponent. For a text that estJsonValide took: the same text with each number of
    more than nine significant exponent digits or more than 18 such digits written as the same
    value in a form that reader takes (the exponent held at +-999999999, the digits past the
    18th moved behind the point, a zero written 0.0), or nothing when no number needs it. */
[[nodiscard]] std::optional<std::string> nombresLisibles (const char* texte, size_t taille);
} // namespace vantrel::reseau
