#include "core/TexteEtat.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace
{
using Octet = unsigned char;

// RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence;
// of the C0 controls only tab, line feed and carriage return, as XML allows.
bool utf8Sain (const Octet* p, const Octet* fin) noexcept
{
    while (p < fin)
    {
        const auto c = *p;
        if (c < 0x80)
        {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return false;
            ++p;
            continue;
        }

        int suite;
        std::uint32_t v, minimum;
        if ((c & 0xe0) == 0xc0)      { suite = 1; v = c & 0x1fu; minimum = 0x80; }
        else if ((c & 0xf0) == 0xe0) { suite = 2; v = c & 0x0fu; minimum = 0x800; }
        else if ((c & 0xf8) == 0xf0) { suite = 3; v = c & 0x07u; minimum = 0x10000; }
        else return false;

        if (fin - p <= suite)
            return false;
        for (int i = 1; i <= suite; ++i)
        {
            if ((p[i] & 0xc0) != 0x80)
                return false;
            v = (v << 6) | (p[i] & 0x3fu);
        }
        if (v < minimum || v > 0x10ffff || (v >= 0xd800 && v <= 0xdfff))
            return false;
        p += suite + 1;
    }
    return true;
}

bool caractereXml (std::uint32_t v) noexcept
{
    return v == 0x9 || v == 0xa || v == 0xd || (v >= 0x20 && v <= 0xd7ff) || (v >= 0xe000 && v <= 0xfffd)
        || (v >= 0x10000 && v <= 0x10ffff);
}

bool espace (Octet c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool debutNom (Octet c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool suiteNom (Octet c) noexcept { return debutNom (c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

struct Lecteur
{
    const Octet* p;
    const Octet* fin;

    bool voit (const char* s) const noexcept
    {
        const auto n = std::strlen (s);
        return (std::size_t) (fin - p) >= n && std::memcmp (p, s, n) == 0;
    }

    bool voit (Octet c) const noexcept { return p < fin && *p == c; }

    void sauterEspaces() noexcept
    {
        while (p < fin && espace (*p))
            ++p;
    }

    // Past the next occurrence of `s`; false when there is none.
    bool passer (const char* s) noexcept
    {
        const auto n = std::strlen (s);
        for (; (std::size_t) (fin - p) >= n; ++p)
            if (std::memcmp (p, s, n) == 0)
            {
                p += n;
                return true;
            }
        return false;
    }

    // A name; its bytes in `debut`, `longueur`.
    bool lireNom (const Octet*& debut, std::size_t& longueur) noexcept
    {
        if (p >= fin || ! debutNom (*p))
            return false;
        debut = p;
        while (p < fin && suiteNom (*p))
            ++p;
        longueur = (std::size_t) (p - debut);
        return true;
    }

    // At '&': one of the five predefined entities or a character reference to an XML character.
    bool lireReference() noexcept
    {
        ++p;
        for (const auto* nom : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            if (voit (nom))
            {
                p += std::strlen (nom);
                return true;
            }

        if (! voit ('#'))
            return false;
        ++p;
        const bool hexa = voit ('x');
        if (hexa)
            ++p;
        std::uint32_t v = 0;
        int chiffres = 0;
        for (; p < fin && *p != ';'; ++p)
        {
            const auto c = *p;
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hexa && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hexa && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0 || ++chiffres > (hexa ? 6 : 7))
                return false;
            v = v * (hexa ? 16u : 10u) + (std::uint32_t) d;
        }
        if (p >= fin || chiffres == 0)
            return false;
        ++p;
        return caractereXml (v);
    }

    // Character data up to the next '<' (or the end).
    bool lireTexte() noexcept
    {
        while (p < fin && *p != '<')
        {
            if (*p == '&')
            {
                if (! lireReference())
                    return false;
            }
            else
                ++p;
        }
        return true;
    }

    bool lireValeurAttribut() noexcept
    {
        if (! voit ('"') && ! voit ('\''))
            return false;
        const auto guillemet = *p++;
        while (p < fin && *p != guillemet)
        {
            if (*p == '<')
                return false;
            if (*p == '&')
            {
                if (! lireReference())
                    return false;
            }
            else
                ++p;
        }
        if (p >= fin)
            return false;
        ++p;
        return true;
    }

    // White space and comments, outside the root element.
    bool lireDivers() noexcept
    {
        for (;;)
        {
            sauterEspaces();
            if (! voit ("<!--"))
                return true;
            p += 4;
            if (! passer ("-->"))
                return false;
        }
    }
};

bool lireDocument (Lecteur& l) noexcept
{
    l.sauterEspaces();
    if (l.voit ("<?xml"))
    {
        l.p += 5;
        // The declaration holds names and quoted values only.
        while (l.p < l.fin && ! l.voit ("?>") && *l.p != '<')
            ++l.p;
        if (! l.voit ("?>"))
            return false;
        l.p += 2;
    }
    if (! l.lireDivers() || ! l.voit ('<'))
        return false;

    struct Ouvert { const Octet* nom; std::size_t longueur; };
    Ouvert ouverts[profondeurMaxEtat];
    int profondeur = 0;

    for (;;)
    {
        if (l.voit ("<!--"))
        {
            l.p += 4;
            if (! l.passer ("-->"))
                return false;
        }
        else if (l.voit ("</"))
        {
            l.p += 2;
            const Octet* nom = nullptr;
            std::size_t longueur = 0;
            if (profondeur == 0 || ! l.lireNom (nom, longueur))
                return false;
            const auto& ouvert = ouverts[profondeur - 1];
            if (longueur != ouvert.longueur || std::memcmp (nom, ouvert.nom, longueur) != 0)
                return false;
            l.sauterEspaces();
            if (! l.voit ('>'))
                return false;
            ++l.p;
            if (--profondeur == 0)
                break;
        }
        else if (l.voit ('<'))
        {
            ++l.p;
            Ouvert element {};
            if (! l.lireNom (element.nom, element.longueur))
                return false;   // also "<!DOCTYPE", "<![CDATA[", "<?..."

            // The parser keeps both of two attributes with one name and the value tree the
            // later: the processor would read one value and save the other.
            struct Nom { const Octet* debut; std::size_t longueur; };
            Nom noms[attributsMaxEtat];
            bool vide = false;
            for (int attributs = 0;;)
            {
                const auto avant = l.p;
                l.sauterEspaces();
                if (l.voit ("/>"))
                {
                    l.p += 2;
                    vide = true;
                    break;
                }
                if (l.voit ('>'))
                {
                    ++l.p;
                    break;
                }
                const Octet* nom = nullptr;
                std::size_t longueur = 0;
                if (l.p == avant || attributs == attributsMaxEtat || ! l.lireNom (nom, longueur))
                    return false;
                for (int a = 0; a < attributs; ++a)
                    if (noms[a].longueur == longueur && std::memcmp (noms[a].debut, nom, longueur) == 0)
                        return false;
                noms[attributs++] = { nom, longueur };
                l.sauterEspaces();
                if (! l.voit ('='))
                    return false;
                ++l.p;
                l.sauterEspaces();
                if (! l.lireValeurAttribut())
                    return false;
            }

            if (vide)
            {
                if (profondeur == 0)
                    break;
            }
            else
            {
                if (profondeur == profondeurMaxEtat)
                    return false;
                ouverts[profondeur++] = element;
            }
        }
        else if (l.p >= l.fin)
        {
            return false;   // elements left open
        }
        else if (! l.lireTexte())
        {
            return false;
        }
    }

    return l.lireDivers() && l.p == l.fin;
}
} // namespace

bool texteEtatSain (const char* texte, std::size_t taille) noexcept
{
    if (texte == nullptr || taille == 0 || taille > tailleMaxTexteEtat)
        return false;
    const auto* debut = reinterpret_cast<const Octet*> (texte);
    if (std::memchr (debut, 0, taille) != nullptr || ! utf8Sain (debut, debut + taille))
        return false;
    Lecteur l { debut, debut + taille };
    return lireDocument (l);
}
