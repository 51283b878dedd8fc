#pragma once

#include <cstddef>

/** The strict reading of a saved state's XML text, before the framework's parser sees it.
    The parser recurses once per nesting level, reads past the end of malformed UTF-8, loops
    on some malformed references and expands a document type's entities; the value tree it
    feeds costs time in the square of the attributes of one element. A real state is about
    650 bytes, two levels deep, two attributes per element. Pure; any thread. */

/** Longest text accepted, in bytes. */
inline constexpr std::size_t tailleMaxTexteEtat = 64 * 1024;
/** Deepest nesting of elements accepted, the root counting as one. */
inline constexpr int profondeurMaxEtat = 32;
/** Most attributes accepted on one element. */
inline constexpr int attributsMaxEtat = 64;

/** True when the `taille` bytes at `texte` (no zero byte among them) are well-formed UTF-8
    holding one well-formed XML element within the bounds above: an optional XML declaration
    first, comments and white space around it, elements, quoted attributes (no two of one
    element with the same name), character data,
    and only the five predefined entities and character references to XML characters.
    Document types, CDATA sections and processing instructions are refused. */
[[nodiscard]] bool texteEtatSain (const char* texte, std::size_t taille) noexcept;
