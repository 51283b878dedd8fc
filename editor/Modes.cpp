#include "editor/Modes.h"

#include "core/common/Mode.h"
#include "editor/OutilsDessin.h"
#include "editor/PaletteTheme.h"
#include "editor/Polices.h"
#include "editor/TextesControles.h"

#include <cmath>

std::unique_ptr<ModulationEditor::Modes> creerModes (juce::RangedAudioParameter& parametreMode)
{
    return std::make_unique<ModulationEditor::Modes> (parametreMode);
}

ModulationEditor::Modes::Modes (juce::RangedAudioParameter& parametreMode)
    : attache (parametreMode, [this] (float v) { surChangementMode (v); }, nullptr)
{
    attache.sendInitialUpdate();
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (utf8 (infobulleModes));
}

ModulationEditor::Modes::~Modes() = default;

void ModulationEditor::Modes::surChangementMode (float valeur)
{
    modeActif = juce::jlimit (0, 3, juce::roundToInt (valeur));
    repaint();
}

int ModulationEditor::Modes::celluleA (juce::Point<float> point) const noexcept
{
    const auto w = (float) getWidth();
    const auto tw = largeurCellule (w);
    if (point.y < 0.0f || point.y >= (float) getHeight())
        return -1;
    for (int i = 0; i < 4; ++i)
    {
        const auto x = debutCellule (w, i);
        if (point.x >= x && point.x < x + tw)
            return i;
    }
    return -1;
}

void ModulationEditor::Modes::mouseMove (const juce::MouseEvent& e)
{
    const auto cellule = celluleA (e.position);
    if (cellule != survol)
    {
        survol = cellule;
        repaint();
    }
}

void ModulationEditor::Modes::mouseExit (const juce::MouseEvent&)
{
    survol = -1;
    repaint();
}

void ModulationEditor::Modes::mouseDown (const juce::MouseEvent& e)
{
    // modeActif follows through the attachment's callback, not from here
    const auto cellule = celluleA (e.position);
    if (cellule >= 0)
        attache.setValueAsCompleteGesture ((float) cellule);
}

void ModulationEditor::Modes::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto tw = largeurCellule (w);

    for (int i = 0; i < 4; ++i)
    {
        const auto x = debutCellule (w, i);
        const auto choisi = i == modeActif;
        juce::Colour encre1, encre2, couleurNom, couleurSousTitre;

        if (choisi)
        {
            g.setGradientFill (juce::ColourGradient (p.modeChoisiHaut, x, 0.0f, p.modeChoisiBas, x + tw, h, false));
            g.fillRoundedRectangle (x, 0.0f, tw, h, 9.0f);
            encre1 = encre2 = couleurNom = p.texteModeChoisi;
            couleurSousTitre = p.sousTitreModeChoisi;
        }
        else
        {
            const auto survole = i == survol;
            g.setGradientFill (juce::ColourGradient (p.carteHaut, x, 0.0f, p.carteBas, x, h, false));
            g.fillRoundedRectangle (x, 0.0f, tw, h, 9.0f);
            g.setColour (survole ? avecAlpha (p.accent, 0.7f) : p.contour);
            g.drawRoundedRectangle (x + 0.5f, 0.5f, juce::jmax (tw - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 9.0f, 1.0f);
            encre1 = p.accent;
            encre2 = p.accentDroite;
            couleurNom = survole ? p.textePrincipal : p.texteSecondaire;
            couleurSousTitre = p.texteDiscret;
        }

        dessinerIcone (g, i, x + 14.0f, encre1, encre2);

        g.setColour (couleurNom);
        g.setFont (policeEtiquette (15.0f));
        g.drawText (nomsCellulesModes[i], juce::Rectangle<float> (x + 62.0f, 10.0f, tw - 68.0f, 20.0f),
                    juce::Justification::centredLeft, true);

        g.setColour (couleurSousTitre);
        g.setFont (police (11.5f, juce::Font::plain));
        g.drawText (utf8 (sousTitresModes[i]), juce::Rectangle<float> (x + 62.0f, 32.0f, tw - 68.0f, 16.0f),
                    juce::Justification::centredLeft, true);
    }
}

namespace
{
// Each icon sits in a 36 x 34 box whose left edge is gx and top edge t, h being the cell's height.
const juce::PathStrokeType traitIcone (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

void pointIcone (juce::Graphics& g, float cx, float cy)
{
    g.fillEllipse (cx - 2.5f, cy - 2.5f, 5.0f, 5.0f);
}

// three waves, the middle one in front
void dessinerIconeChorus (juce::Graphics& g, float gx, float h, juce::Colour encre1, juce::Colour encre2)
{
    for (int j = 0; j < 3; ++j)
    {
        juce::Path onde;
        for (int k = 0; k <= 24; ++k)
        {
            const auto u = (float) k / 24.0f;
            const juce::Point<float> q (gx + 36.0f * u, h / 2.0f + 7.0f * (float) (j - 1)
                                            + 5.0f * std::sin ((1.2f * u + 0.13f * (float) j) * 6.2832f));
            if (k == 0)
                onde.startNewSubPath (q);
            else
                onde.lineTo (q);
        }
        g.setColour (j == 1 ? avecAlpha (encre1, 1.0f) : avecAlpha (encre2, 0.75f));
        g.strokePath (onde, traitIcone);
    }
}

// a comb and its sweep
void dessinerIconeFlanger (juce::Graphics& g, float gx, float t, juce::Colour encre1, juce::Colour encre2)
{
    for (int j = 0; j < 7; ++j)
    {
        const auto x = gx + 2.0f + 32.0f * (float) j / 6.0f;
        g.setColour (avecAlpha (encre1, 0.35f + 0.1f * (float) j));
        g.drawLine (x, t + 31.0f, x, t + 6.0f + 3.0f * (float) (j % 3), 2.2f);
    }
    juce::Path balayage;
    balayage.startNewSubPath (gx + 1.0f, t + 26.0f);
    balayage.cubicTo (gx + 14.4f, t + 28.0f, gx + 21.6f, t + 8.0f, gx + 34.0f, t + 6.0f);
    g.setColour (encre2);
    g.strokePath (balayage, traitIcone);
    pointIcone (g, gx + 34.0f, t + 6.0f);
}

// a turning phase and its notches
void dessinerIconePhaser (juce::Graphics& g, float gx, float t, juce::Colour encre1, juce::Colour encre2)
{
    const juce::Point<float> centre (gx + 18.0f, t + 17.0f);
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, 14.28f, 14.28f, 0.0f, 0.4f, 5.4f, true);
    g.setColour (encre2);
    g.strokePath (arc, traitIcone);
    const auto fin = pointSurCercle (centre, 5.4f, 14.28f);
    pointIcone (g, fin.x, fin.y);

    juce::Path creux;
    for (int k = 0; k <= 30; ++k)
    {
        const auto u = (float) k / 30.0f;
        const juce::Point<float> q (gx + 36.0f * (0.22f + 0.56f * u),
                                    t + 34.0f * (0.66f - 0.32f * std::abs (std::cos (9.4248f * u))));
        if (k == 0)
            creux.startNewSubPath (q);
        else
            creux.lineTo (q);
    }
    g.setColour (encre1);
    g.strokePath (creux, traitIcone);
}

// two microphones, the second over the first
void dessinerIconeDoubler (juce::Graphics& g, float gx, float t, juce::Colour encre1, juce::Colour encre2)
{
    for (int j = 0; j < 2; ++j)
    {
        const auto m = gx + (j == 0 ? 12.96f : 23.76f);
        const auto y0 = t + (j == 0 ? 2.0f : 5.0f);
        g.setColour (j == 0 ? avecAlpha (encre1, 1.0f) : avecAlpha (encre2, 0.85f));

        juce::Path capsule;
        capsule.addRoundedRectangle (m - 5.0f, y0, 10.0f, 15.0f, 5.0f);
        g.strokePath (capsule, juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        juce::Path support;
        support.addCentredArc (m, y0 + 10.0f, 8.0f, 8.0f, 0.0f, juce::MathConstants<float>::halfPi,
                               1.5f * juce::MathConstants<float>::pi, true);
        g.strokePath (support, traitIcone);

        g.drawLine (m, y0 + 18.5f, m, y0 + 25.0f, 1.6f);
        g.drawLine (m - 5.0f, y0 + 26.0f, m + 5.0f, y0 + 26.0f, 1.8f);
    }
}
} // namespace

void ModulationEditor::Modes::dessinerIcone (juce::Graphics& g, int mode, float gx, juce::Colour encre1,
                                             juce::Colour encre2) const
{
    const auto h = (float) getHeight();
    const auto t = h / 2.0f - 17.0f;
    switch (mode)
    {
        case indice (Mode::chorus):  dessinerIconeChorus (g, gx, h, encre1, encre2); break;
        case indice (Mode::flanger):  dessinerIconeFlanger (g, gx, t, encre1, encre2); break;
        case indice (Mode::phaser):  dessinerIconePhaser (g, gx, t, encre1, encre2); break;
        default: dessinerIconeDoubler (g, gx, t, encre1, encre2); break;
    }
}
