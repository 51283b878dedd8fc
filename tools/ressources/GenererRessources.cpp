// Writes the editor's embedded resources into the folder given on the command line:
//   fond.jpg         the backdrop picture, 2160 x 1464, baseline JPEG, no text
//   logoMarqueA.txt  the first bar mark, SVG path data, design space 4.5..95.5 x 10..90
//   logoMarqueB.txt  the second bar mark, same space
//   logoMot.txt      the wordmark "Vantrel" in font units: baseline at 0, ink from x 73 to
//                    73 + 4889, from 816 above the baseline to 16 below it
// Everything is drawn from fixed numbers and a fixed seed, so a run gives the same files.
// The wordmark's letters are the outlines of DejaVu Sans Bold (free licence), re-spaced.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr int largeurFond = 2160;
constexpr int hauteurFond = 1464;

//==============================================================================
// Backdrop

void peindreBase (juce::Graphics& g, float w, float h)
{
    // deep indigo on the left, teal on the right, through a blue-violet middle
    juce::ColourGradient base (juce::Colour (0xff150d3c), 0.0f, 0.0f, juce::Colour (0xff053a44), w, 0.0f, false);
    base.addColour (0.45, juce::Colour (0xff101a4a));
    base.addColour (0.75, juce::Colour (0xff0a2f4d));
    g.setGradientFill (base);
    g.fillRect (0.0f, 0.0f, w, h);

    // darker bands along the top and bottom edges
    juce::ColourGradient haut (juce::Colour (0xe0030310), 0.0f, 0.0f, juce::Colour (0x00030310), 0.0f, h * 0.24f, false);
    g.setGradientFill (haut);
    g.fillRect (0.0f, 0.0f, w, h * 0.24f);

    juce::ColourGradient bas (juce::Colour (0x00030310), 0.0f, h * 0.74f, juce::Colour (0xe8030310), 0.0f, h, false);
    g.setGradientFill (bas);
    g.fillRect (0.0f, h * 0.74f, w, h * 0.26f);
}

void peindreTaches (juce::Graphics& g, float w, float h)
{
    struct Tache { float x, y, rayon; juce::uint32 couleur; };
    // soft patches of light: violet on the left, cyan and teal to the right
    constexpr Tache taches[] = {
        { 0.12f, 0.42f, 0.30f, 0x2e6a4cff }, { 0.30f, 0.62f, 0.22f, 0x224f5bff },
        { 0.48f, 0.38f, 0.26f, 0x1e5a7cff }, { 0.63f, 0.55f, 0.30f, 0x2233b8e0 },
        { 0.82f, 0.40f, 0.28f, 0x2a22d0c8 }, { 0.92f, 0.70f, 0.20f, 0x1a30e0c0 },
        { 0.22f, 0.20f, 0.16f, 0x148a70ff }, { 0.72f, 0.80f, 0.18f, 0x1420a0b0 },
    };
    for (const auto& t : taches)
    {
        const auto c = juce::Colour (t.couleur);
        const auto cx = t.x * w, cy = t.y * h, r = t.rayon * w;
        juce::ColourGradient halo (c, cx, cy, c.withAlpha ((juce::uint8) 0), cx + r, cy, true);
        halo.addColour (0.45, c.withMultipliedAlpha (0.45f));
        g.setGradientFill (halo);
        g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
    }
}

juce::Path courbe (int i, float w, float h)
{
    // two sines per curve, so that the bundle braids instead of running parallel
    const auto phase = 0.55f * (float) i;
    const auto amplitude = h * (0.10f + 0.012f * (float) (i % 5));
    const auto decalage = h * 0.018f * (float) (i - 6);
    const auto frequence = 1.15f + 0.07f * (float) (i % 4);

    juce::Path p;
    for (int k = 0; k <= 300; ++k)
    {
        const auto u = (float) k / 300.0f;
        const auto x = -20.0f + u * (w + 40.0f);
        const auto y = h * 0.5f + decalage
                       + amplitude * std::sin (juce::MathConstants<float>::twoPi * frequence * u + phase)
                       + 0.35f * amplitude * std::sin (juce::MathConstants<float>::twoPi * 2.3f * u - 1.7f * phase);
        if (k == 0)
            p.startNewSubPath (x, y);
        else
            p.lineTo (x, y);
    }
    return p;
}

void peindreCourbes (juce::Graphics& g, float w, float h)
{
    const juce::Colour violet (0xff7a62ff), cyan (0xff3ae6f2);
    struct Passe { float epaisseur, alpha; };
    constexpr Passe passes[] = { { 30.0f, 0.030f }, { 15.0f, 0.055f }, { 7.0f, 0.12f }, { 2.4f, 0.80f } };

    for (int i = 0; i < 12; ++i)
    {
        const auto chemin = courbe (i, w, h);
        const auto eclat = 0.55f + 0.45f * (float) ((i * 7) % 12) / 11.0f;   // some curves brighter
        for (const auto& passe : passes)
        {
            const auto a = passe.alpha * eclat;
            juce::ColourGradient degrade (violet.withMultipliedAlpha (a), 0.0f, 0.0f,
                                          cyan.withMultipliedAlpha (a), w, 0.0f, false);
            degrade.addColour (0.5, juce::Colour (0xff5a8cff).withMultipliedAlpha (a));
            g.setGradientFill (degrade);
            g.strokePath (chemin, juce::PathStrokeType (passe.epaisseur, juce::PathStrokeType::curved,
                                                         juce::PathStrokeType::rounded));
        }
    }
}

// A little noise, so the dark gradients do not band once compressed.
void tramer (juce::Image& image)
{
    juce::Random aleatoire (20240611);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            auto* p = pixels.getPixelPointer (x, y);
            const auto bruit = aleatoire.nextInt (5) - 2;
            for (int c = 0; c < 3; ++c)
                p[c] = (juce::uint8) juce::jlimit (0, 255, (int) p[c] + bruit);
        }
}

bool ecrireFond (const juce::File& dossier)
{
    juce::Image image (juce::Image::RGB, largeurFond, hauteurFond, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        const auto w = (float) largeurFond, h = (float) hauteurFond;
        peindreBase (g, w, h);
        peindreTaches (g, w, h);
        peindreCourbes (g, w, h);
    }
    tramer (image);

    const auto fichier = dossier.getChildFile ("fond.jpg");
    fichier.deleteFile();
    juce::FileOutputStream sortie (fichier);
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.86f);
    return sortie.openedOk() && jpeg.writeImageToStream (image, sortie);
}

//==============================================================================
// Logo

juce::String nombre (float v)
{
    auto t = juce::String (v, 2);
    if (t.containsChar ('.'))
        t = t.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return t == "-0" ? juce::String ("0") : t;
}

juce::String versSvg (const juce::Path& chemin)
{
    juce::StringArray morceaux;
    juce::Path::Iterator it (chemin);
    while (it.next())
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                morceaux.add ("M" + nombre (it.x1) + " " + nombre (it.y1));
                break;
            case juce::Path::Iterator::lineTo:
                morceaux.add ("L" + nombre (it.x1) + " " + nombre (it.y1));
                break;
            case juce::Path::Iterator::quadraticTo:
                morceaux.add ("Q" + nombre (it.x1) + " " + nombre (it.y1) + " " + nombre (it.x2) + " "
                              + nombre (it.y2));
                break;
            case juce::Path::Iterator::cubicTo:
                morceaux.add ("C" + nombre (it.x1) + " " + nombre (it.y1) + " " + nombre (it.x2) + " "
                              + nombre (it.y2) + " " + nombre (it.x3) + " " + nombre (it.y3));
                break;
            case juce::Path::Iterator::closePath:
                morceaux.add ("Z");
                break;
        }
    }
    return morceaux.joinIntoString (" ");
}

// Bars with round ends, 8 units wide, centred on y = 50: eight of them fill 4.5..95.5.
juce::String barres (int premiere, std::initializer_list<float> hauteurs)
{
    juce::StringArray morceaux;
    int i = premiere;
    for (const auto hauteur : hauteurs)
    {
        const auto x = 4.5f + 83.0f / 7.0f * (float) i;
        const auto r = 4.0f;
        const auto haut = 50.0f - hauteur * 0.5f, bas = 50.0f + hauteur * 0.5f;
        morceaux.add ("M" + nombre (x) + " " + nombre (haut + r) + " A4 4 0 0 1 " + nombre (x + 2 * r) + " "
                      + nombre (haut + r) + " L" + nombre (x + 2 * r) + " " + nombre (bas - r) + " A4 4 0 0 1 "
                      + nombre (x) + " " + nombre (bas - r) + " Z");
        ++i;
    }
    return morceaux.joinIntoString (" ");
}

juce::String motLogo()
{
    const juce::Font police ("DejaVu Sans", 1000.0f, juce::Font::bold);
    if (police.getTypefacePtr() == nullptr || police.getTypefacePtr()->getName() != "DejaVu Sans")
        return {};

    juce::GlyphArrangement lettres;
    lettres.addLineOfText (police, "Vantrel", 0.0f, 0.0f);

    juce::Array<juce::Path> chemins;
    juce::Rectangle<float> encre;
    for (int i = 0; i < lettres.getNumGlyphs(); ++i)
    {
        juce::Path p;
        lettres.getGlyph (i).createPath (p);
        chemins.add (p);
        encre = i == 0 ? p.getBounds() : encre.getUnion (p.getBounds());
    }

    // one scale puts the ink 832 units high; the letter spacing is then opened or closed
    // evenly so that the ink is exactly 4889 units wide
    const auto echelle = 832.0f / encre.getHeight();
    const auto largeurNaturelle = encre.getWidth() * echelle;
    const auto espace = (4889.0f - largeurNaturelle) / (float) (chemins.size() - 1);

    juce::Path mot;
    for (int i = 0; i < chemins.size(); ++i)
    {
        auto p = chemins.getReference (i);
        p.applyTransform (juce::AffineTransform::translation (-encre.getX(), -encre.getY())
                              .scaled (echelle)
                              .translated (73.0f + espace * (float) i, -816.0f));
        mot.addPath (p);
    }
    return versSvg (mot);
}

bool ecrireTexte (const juce::File& dossier, const char* nom, const juce::String& texte)
{
    const auto fichier = dossier.getChildFile (nom);
    return texte.isNotEmpty() && fichier.replaceWithText (texte + "\n", false, false, "\n");
}

// A half-size preview of the backdrop with the logo over it, to review the outputs by eye.
bool ecrireApercu (const juce::File& fichier, const juce::File& dossier, const juce::StringArray& chemins)
{
    auto fond = juce::ImageFileFormat::loadFrom (dossier.getChildFile ("fond.jpg"));
    if (! fond.isValid())
        return false;
    juce::Image apercu (juce::Image::RGB, largeurFond / 2, hauteurFond / 2, true);
    {
        juce::Graphics g (apercu);
        g.drawImage (fond, apercu.getBounds().toFloat());
        for (int i = 0; i < chemins.size(); ++i)
        {
            auto p = juce::Drawable::parseSVGPath (chemins[i]);
            const auto ligne = (float) (i / 2);
            p.applyTransform (i < 2 ? juce::AffineTransform::scale (2.0f).translated (40.0f, 40.0f)
                                    : juce::AffineTransform::scale (0.1f).translated (240.0f, 180.0f + 0.0f * ligne));
            g.setColour (i == 0 ? juce::Colours::white.withAlpha (0.38f) : juce::Colours::white);
            g.fillPath (p);
        }
    }
    fichier.deleteFile();
    juce::FileOutputStream sortie (fichier);
    juce::PNGImageFormat png;
    return sortie.openedOk() && png.writeImageToStream (apercu, sortie);
}

void montrerBornes (const char* nom, const juce::String& svg)
{
    const auto b = juce::Drawable::parseSVGPath (svg).getBounds();
    std::cout << nom << ": " << b.getX() << " " << b.getY() << " " << b.getWidth() << " x " << b.getHeight()
              << "\n";
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: GenererRessources DOSSIER\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File dossier (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    dossier.createDirectory();

    // the second mark is the signal; the first, drawn faint, its copy beside it
    const auto marqueA = barres (0, { 30.0f, 52.0f, 80.0f, 46.0f });
    const auto marqueB = barres (4, { 40.0f, 72.0f, 58.0f, 28.0f });
    const auto mot = motLogo();

    const bool ok = ecrireFond (dossier) && ecrireTexte (dossier, "logoMarqueA.txt", marqueA)
                    && ecrireTexte (dossier, "logoMarqueB.txt", marqueB) && ecrireTexte (dossier, "logoMot.txt", mot);
    if (! ok)
    {
        std::cerr << "resources not written (is DejaVu Sans Bold installed?)\n";
        return 1;
    }
    montrerBornes ("logoMarqueA", marqueA);
    montrerBornes ("logoMarqueB", marqueB);
    montrerBornes ("logoMot", mot);
    if (argc > 2)
        ecrireApercu (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]), dossier,
                      { marqueA, marqueB, mot });
    std::cout << "fond.jpg: " << dossier.getChildFile ("fond.jpg").getSize() << " bytes\n";
    return 0;
}
