#include "editor/Logo.h"

#include <BinaryData.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::Path analyser (const char* donnees, int taille)
{
    return juce::Drawable::parseSVGPath (juce::String::fromUTF8 (donnees, taille));
}

bool dessinable (const juce::Graphics& g, const juce::Path& p)
{
    return ! g.isClipEmpty() && ! p.isEmpty();
}
} // namespace

const CheminsLogo& cheminsLogo()
{
    static const CheminsLogo chemins {
        analyser (RessourcesSirvane::logoMarqueA_txt, RessourcesSirvane::logoMarqueA_txtSize),
        analyser (RessourcesSirvane::logoMarqueB_txt, RessourcesSirvane::logoMarqueB_txtSize),
        analyser (RessourcesSirvane::logoMot_txt, RessourcesSirvane::logoMot_txtSize),
    };
    return chemins;
}

void dessinerMarqueLogo (juce::Graphics& g, const juce::AffineTransform& transformation, float opacite,
                         juce::Colour debut, juce::Colour fin)
{
    const auto& chemins = cheminsLogo();
    auto a = chemins.marqueA;
    auto b = chemins.marqueB;
    a.applyTransform (transformation);
    b.applyTransform (transformation);

    const auto bornesA = a.getBounds();
    const auto bornesB = b.getBounds();
    auto zone = bornesA.getUnion (bornesB);
    if (bornesB.getWidth() <= 0.0f || bornesB.getHeight() <= 0.0f)
        zone = bornesA;
    else if (bornesA.getWidth() <= 0.0f || bornesA.getHeight() <= 0.0f)
        zone = bornesB;

    const juce::ColourGradient degrade (debut, zone.getBottomLeft(), fin, zone.getTopRight(), false);

    if (dessinable (g, a))
    {
        g.setGradientFill (degrade);
        g.setOpacity (opacite * 0.38f);
        g.fillPath (a);
    }
    if (dessinable (g, b))
    {
        g.setGradientFill (degrade);
        g.setOpacity (opacite);
        g.fillPath (b);
    }
}

juce::Rectangle<float> dessinerLogo (juce::Graphics& g, juce::Point<float> ancre, float taille,
                                     juce::Colour couleurMot, float opacite, juce::Colour debut, juce::Colour fin)
{
    const auto x = ancre.x, yc = ancre.y;
    const auto e = echelleMarque (taille);
    const auto k = taille / 750.0f;

    dessinerMarqueLogo (g, juce::AffineTransform::scale (e).translated (x - 4.5f * e, yc - 50.0f * e), opacite,
                        debut, fin);

    auto mot = cheminsLogo().mot;
    mot.applyTransform (juce::AffineTransform::scale (k).translated (x + 91.0f * e + 0.35f * taille - 73.0f * k,
                                                                     yc + 0.5f * taille));
    if (dessinable (g, mot))
    {
        const auto alpha = juce::jlimit (0, 255, juce::roundToInt ((float) couleurMot.getAlpha() * opacite));
        g.setColour (couleurMot.withAlpha ((juce::uint8) alpha));
        g.fillPath (mot);
    }

    const auto haut = juce::jmin (yc + 0.5f * taille - 816.0f * k, yc - 0.75f * taille);
    const auto bas = juce::jmax (yc + 0.5f * taille + 16.0f * k, yc + 0.75f * taille);
    return { x, haut, 0.35f * taille + 91.0f * e + 4889.0f * k, bas - haut };
}
