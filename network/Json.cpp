#include "network/Json.h"

#include <string>

namespace vantrel::reseau
{
namespace
{
void ajouterUtf8 (std::string& sortie, juce::juce_wchar c)
{
    // A lone surrogate or a value past U+10FFFF cannot be written as UTF-8.
    if ((c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff)
        c = 0xfffd;

    if (c < 0x80)
    {
        sortie += (char) c;
    }
    else if (c < 0x800)
    {
        sortie += (char) (0xc0 | (c >> 6));
        sortie += (char) (0x80 | (c & 0x3f));
    }
    else if (c < 0x10000)
    {
        sortie += (char) (0xe0 | (c >> 12));
        sortie += (char) (0x80 | ((c >> 6) & 0x3f));
        sortie += (char) (0x80 | (c & 0x3f));
    }
    else
    {
        sortie += (char) (0xf0 | (c >> 18));
        sortie += (char) (0x80 | ((c >> 12) & 0x3f));
        sortie += (char) (0x80 | ((c >> 6) & 0x3f));
        sortie += (char) (0x80 | (c & 0x3f));
    }
}

void ecrireChaine (std::string& sortie, const juce::String& texte)
{
    static constexpr char hex[] = "0123456789abcdef";
    sortie += '"';

    for (auto p = texte.getCharPointer();;)
    {
        const auto c = p.getAndAdvance();
        switch (c)
        {
            case 0:    sortie += '"'; return;
            case '"':  sortie += "\\\""; break;
            case '\\': sortie += "\\\\"; break;
            case '\b': sortie += "\\b"; break;
            case '\f': sortie += "\\f"; break;
            case '\n': sortie += "\\n"; break;
            case '\r': sortie += "\\r"; break;
            case '\t': sortie += "\\t"; break;
            default:
                if (c < 0x20)
                {
                    sortie += "\\u00";
                    sortie += hex[(c >> 4) & 0xf];
                    sortie += hex[c & 0xf];
                }
                else
                {
                    ajouterUtf8 (sortie, c);
                }
                break;
        }
    }
}

void ecrire (std::string& sortie, const juce::var& v)
{
    if (v.isString())
    {
        ecrireChaine (sortie, v.toString());
    }
    else if (v.isBool())
    {
        sortie += (bool) v ? "true" : "false";
    }
    else if (v.isInt() || v.isInt64())
    {
        sortie += std::to_string ((juce::int64) v);
    }
    else if (v.isDouble())
    {
        char tampon[40];
        sortie.append (tampon, (size_t) ecrireNombreJson ((double) v, tampon));
    }
    else if (const auto* tableau = v.getArray())
    {
        sortie += '[';
        for (int i = 0; i < tableau->size(); ++i)
        {
            if (i > 0)
                sortie += ", ";
            ecrire (sortie, tableau->getReference (i));
        }
        sortie += ']';
    }
    else if (auto* objet = v.getDynamicObject())
    {
        const auto& proprietes = objet->getProperties();
        sortie += '{';
        for (int i = 0; i < proprietes.size(); ++i)
        {
            if (i > 0)
                sortie += ", ";
            ecrireChaine (sortie, proprietes.getName (i).toString());
            sortie += ": ";
            ecrire (sortie, proprietes.getValueAt (i));
        }
        sortie += '}';
    }
    else
    {
        sortie += "null";
    }
}

/** Strict reader that only checks; depth-bounded recursion over a byte range. */
struct Verificateur
{
    const char* p;
    const char* fin;

    bool auBout() const noexcept { return p == fin; }
    char courant() const noexcept { return p < fin ? *p : '\0'; }

    void sauterBlancs() noexcept
    {
        while (p < fin && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    bool mot (const char* m) noexcept
    {
        for (; *m != 0; ++m, ++p)
            if (p == fin || *p != *m)
                return false;
        return true;
    }

    static bool estChiffre (char c) noexcept { return c >= '0' && c <= '9'; }

    static bool estHex (char c) noexcept
    {
        return estChiffre (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    bool chaine() noexcept
    {
        ++p; // the opening quote
        while (p < fin)
        {
            const auto c = (unsigned char) *p++;
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c == '\\')
            {
                if (p == fin)
                    return false;
                const char e = *p++;
                if (e == 'u')
                {
                    for (int i = 0; i < 4; ++i)
                        if (p == fin || ! estHex (*p++))
                            return false;
                }
                else if (std::strchr ("\"\\/bfnrt", e) == nullptr || e == 0)
                {
                    return false;
                }
            }
        }
        return false;
    }

    bool nombre() noexcept
    {
        if (courant() == '-')
            ++p;

        const auto* debutEntier = p;
        if (courant() == '0')
            ++p;
        else if (estChiffre (courant()))
            while (estChiffre (courant()))
                ++p;
        else
            return false;

        const auto chiffresEntiers = p - debutEntier;
        bool entier = true;

        if (courant() == '.')
        {
            entier = false;
            ++p;
            if (! estChiffre (courant()))
                return false;
            while (estChiffre (courant()))
                ++p;
        }
        if (courant() == 'e' || courant() == 'E')
        {
            entier = false;
            ++p;
            if (courant() == '+' || courant() == '-')
                ++p;
            if (! estChiffre (courant()))
                return false;
            while (estChiffre (courant()))
                ++p;
        }

        // The framework reads integer literals into 64 bits without an overflow check.
        return ! entier || chiffresEntiers <= 18;
    }

    bool valeur (int profondeur) noexcept
    {
        sauterBlancs();
        switch (courant())
        {
            case '{': return conteneur (profondeur, '}', true);
            case '[': return conteneur (profondeur, ']', false);
            case '"': return chaine();
            case 't': return mot ("true");
            case 'f': return mot ("false");
            case 'n': return mot ("null");
            default:  return nombre();
        }
    }

    bool conteneur (int profondeur, char fermeture, bool estObjet) noexcept
    {
        if (profondeur >= profondeurMaxJson)
            return false;

        ++p;
        sauterBlancs();
        if (courant() == fermeture)
        {
            ++p;
            return true;
        }

        for (;;)
        {
            if (estObjet)
            {
                sauterBlancs();
                if (courant() != '"' || ! chaine())
                    return false;
                sauterBlancs();
                if (courant() != ':')
                    return false;
                ++p;
            }

            if (! valeur (profondeur + 1))
                return false;

            sauterBlancs();
            if (courant() == ',')
            {
                ++p;
                continue;
            }
            if (courant() == fermeture)
            {
                ++p;
                return true;
            }
            return false;
        }
    }
};

bool estUtf8Valide (const unsigned char* p, const unsigned char* fin) noexcept
{
    while (p < fin)
    {
        const auto c = *p++;
        if (c < 0x80)
        {
            if (c == 0)
                return false;
            continue;
        }

        int suite = 0;
        juce::juce_wchar valeur = 0, minimum = 0;
        if ((c & 0xe0) == 0xc0)      { suite = 1; valeur = c & 0x1f; minimum = 0x80; }
        else if ((c & 0xf0) == 0xe0) { suite = 2; valeur = c & 0x0f; minimum = 0x800; }
        else if ((c & 0xf8) == 0xf0) { suite = 3; valeur = c & 0x07; minimum = 0x10000; }
        else return false;

        if (fin - p < suite)
            return false;
        for (int i = 0; i < suite; ++i, ++p)
        {
            if ((*p & 0xc0) != 0x80)
                return false;
            valeur = (valeur << 6) | (*p & 0x3f);
        }

        if (valeur < minimum || valeur > 0x10ffff || (valeur >= 0xd800 && valeur <= 0xdfff))
            return false;
    }
    return true;
}
} // namespace

juce::String texteJson (const juce::var& valeur)
{
    std::string sortie;
    sortie.reserve (256);
    ecrire (sortie, valeur);
    return juce::String::fromUTF8 (sortie.data(), (int) sortie.size());
}

std::optional<std::string> nombresLisibles (const char* texte, size_t taille)
{
    // Beyond this an exponent changes no double, whatever offset up to 2^20 digits of a frame
    // add to it, and the reader's int still holds the sum.
    constexpr int chiffresExposantMax = 9;
    constexpr long long exposantMax = 999999999;
    constexpr long long chiffresEntiersMax = 18;

    std::optional<std::string> sortie;
    const char* copie = texte;   // what is not yet in sortie
    const char* const fin = texte + taille;
    const auto chiffres = [fin] (const char* p)
    {
        while (p < fin && Verificateur::estChiffre (*p))
            ++p;
        return p;
    };

    for (const char* p = texte; p < fin;)
    {
        if (*p == '"')   // a string, already known to be closed; its digits are no number
        {
            for (++p; *p != '"'; ++p)
                if (*p == '\\')
                    ++p;
            ++p;
            continue;
        }
        if (*p != '-' && ! Verificateur::estChiffre (*p))
        {
            ++p;
            continue;
        }

        const char* const debut = p;
        const bool negatif = *p == '-';
        const char* const entier = negatif ? p + 1 : p;
        const char* const finEntier = chiffres (entier);
        const char* fraction = finEntier;
        const char* finFraction = finEntier;
        if (finEntier < fin && *finEntier == '.')
            finFraction = chiffres (fraction = finEntier + 1);
        const char* finNombre = finFraction;
        const char* exposant = nullptr;
        const char* finExposant = nullptr;
        bool exposantNegatif = false;
        if (finFraction < fin && (*finFraction == 'e' || *finFraction == 'E'))
        {
            exposant = finFraction + 1;
            if (*exposant == '+' || *exposant == '-')
                exposantNegatif = *exposant++ == '-';
            while (exposant < fin && *exposant == '0')
                ++exposant;
            finNombre = finExposant = chiffres (exposant);
        }
        p = finNombre;

        const auto nEntiers = finEntier - entier;
        const bool exposantLong = exposant != nullptr && finExposant - exposant > chiffresExposantMax;
        const bool entiersLongs = nEntiers > chiffresEntiersMax && (exposant != nullptr || fraction != finEntier);
        if (! exposantLong && ! entiersLongs)
            continue;

        if (! sortie.has_value())
            sortie.emplace().reserve (taille + 16);
        sortie->append (copie, debut);
        copie = finNombre;

        long long e = 0;
        if (exposantLong)
            e = exposantMax;
        else if (exposant != nullptr)
            for (auto* c = exposant; c < finExposant; ++c)
                e = 10 * e + (*c - '0');
        if (exposantNegatif)
            e = -e;

        if (negatif)
            *sortie += '-';

        // The reader takes 0e999 for infinity; zero it stays.
        const auto zero = [] (const char* a, const char* b) { return std::all_of (a, b, [] (char c) { return c == '0'; }); };
        if (zero (entier, finEntier) && zero (fraction, finFraction))
        {
            *sortie += "0.0";
            continue;
        }

        const auto garde = std::min<long long> (nEntiers, chiffresEntiersMax);
        sortie->append (entier, entier + garde);
        if (garde < nEntiers || fraction != finEntier)
            *sortie += '.';
        sortie->append (entier + garde, finEntier);
        sortie->append (fraction, finFraction);
        e = std::clamp (e + (nEntiers - garde), -exposantMax, exposantMax);
        *sortie += 'e';
        *sortie += std::to_string (e);
    }

    if (sortie.has_value())
        sortie->append (copie, fin);
    return sortie;
}

bool estJsonValide (const char* texte, size_t taille) noexcept
{
    if (texte == nullptr || taille == 0)
        return false;

    const auto* octets = reinterpret_cast<const unsigned char*> (texte);
    if (! estUtf8Valide (octets, octets + taille))
        return false;

    Verificateur v { texte, texte + taille };
    if (! v.valeur (0))
        return false;
    v.sauterBlancs();
    return v.auBout();
}
} // namespace vantrel::reseau
